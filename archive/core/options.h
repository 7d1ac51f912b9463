// The archive component's option objects: TZAOptions (adding and extracting) and
// TZASpanningOptions (multi-volume archives, which this engine does not write).
#pragma once

#include <cstdint>

#include "archive/core/types.h"

namespace parcelo {

// The persistent base of option objects: one whose values can be copied from another.
class TZAPersistent {
  public:
    virtual ~TZAPersistent() = default;
    // Copies the values of `source`. The base knows no values to copy and raises
    // platform::Exception ("Cannot assign a <source> to a <this>").
    virtual void Assign(const TZAPersistent& source);

  protected:
    // The class name for messages.
    virtual const char* ClassName() const { return "TZAPersistent"; }
};

class TZAOptions : public TZAPersistent {
  public:
    bool Recurse = true;
    TZAStorePathMode StorePath = spRelativePath;
    TZAFileShareMode ShareMode = smShareDenyNone;
    TZAOverwriteMode OverwriteMode = omAlways;
    bool CreateDirs = true;
    bool ReplaceReadOnly = true;
    bool SetAttributes = true;
    int32_t SearchAttr = 10431;  // 0x28BF: every ordinary file and folder, hidden and system too
    bool FlushBuffers = true;
    bool OEMFileNames = true;

    // Copies the ten options from another TZAOptions; any other source goes to the base.
    void Assign(const TZAPersistent& source) override;

  protected:
    const char* ClassName() const override { return "TZAOptions"; }
};

class TZASpanningOptions : public TZAPersistent {
  public:
    bool AdvancedNaming = true;
    int64_t FirstVolumeSize = 0;
    TZAVolumeSize VolumeSize = vsAutoDetect;

    int64_t CustomVolumeSize() const { return customVolumeSize_; }
    // A size below 65536 is stored as 65536.
    void SetCustomVolumeSize(int64_t size);

  protected:
    const char* ClassName() const override { return "TZASpanningOptions"; }

  private:
    int64_t customVolumeSize_ = 0;
};

// Bytes of a fixed volume size; 0 for vsAutoDetect (the free space of the disk) and vsCustom
// (CustomVolumeSize).
int64_t VolumeSizeBytes(TZAVolumeSize size);

}  // namespace parcelo
