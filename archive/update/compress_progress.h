// The component's progress events for the blocks of one entry being compressed: the observer
// the update engine hands to CompressEntry.
#pragma once

#include <cstdint>

#include "archive/core/host.h"
#include "archive/update/compress_entry.h"

namespace parcelo {

class TZACompressProgress : public TZACompressObserver {
  public:
    // For `entry`, the entry number `entriesFinished` (from 0) of `entriesToWrite` entries
    // that the update writes anew. The entry must outlive this object.
    TZACompressProgress(TZAHost& host, const TDirItem& entry, int32_t entriesFinished,
                        int32_t entriesToWrite);

    // OnFileProgress (SourceFileName, read/total x 100, PendingOperation, ppProcess), then,
    // unless that cancelled, OnOverallProgress ((read/total + entries finished) / entries to
    // write x 100, PendingOperation, ppProcess). True when either handler set Cancel.
    bool BeforeBlock(int64_t read, int64_t total) override;

  private:
    TZAHost& host_;
    const TDirItem& entry_;
    int32_t entriesFinished_;
    int32_t entriesToWrite_;
};

}  // namespace parcelo
