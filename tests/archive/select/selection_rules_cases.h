// Case tables of the adding side's path rules, checked the same way for both path styles.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/select/path_mask.h"
#include "archive/select/path_rules.h"

namespace parcelo::testing {

// One row for ResolveFullPath: the folder, the file and the default folder it is given, and the
// path it must return.
struct TFullPathCase {
    std::string folder, file, def, expected;
};
inline void ExpectFullPaths(const std::vector<TFullPathCase>& cases) {
    for (const auto& c : cases) {
        // The three inputs go into the trace, so a failing row names itself; EXPECT_EQ does not
        // stop the loop, so later rows still run.
        SCOPED_TRACE(c.folder + " | " + c.file + " | " + c.def);
        EXPECT_EQ(ResolveFullPath(c.folder, c.file, c.def), c.expected);
    }
}

struct TSearchMaskCase {
    // `path` is the expected Path of the result and `plain` its expected PlainRelative flag.
    std::string mask, path;
    bool plain;
};
// Each mask resolved in `folder` with an empty working base folder.
inline void ExpectSearchPaths(const std::vector<TSearchMaskCase>& cases,
                              const std::string& folder) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        const TZASearchPath got = ResolveSearchMask(c.mask, folder, "");
        EXPECT_EQ(got.Path, c.path);
        EXPECT_EQ(got.PlainRelative, c.plain);
    }
}

// The stored names of one path in the four store-path modes.
struct TStoredNameCase {
    // Expected names in the order spNoPath, spRelativePath, spFullPath, spFullPathWithDrive, all
    // made against the same base.
    std::string path, noPath, relative, fullPath, withDrive;
};
inline void ExpectStoredNames(const std::vector<TStoredNameCase>& cases, const std::string& base) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(MakeStoredName(c.path, base, spNoPath, ""), c.noPath);
        EXPECT_EQ(MakeStoredName(c.path, base, spRelativePath, ""), c.relative);
        EXPECT_EQ(MakeStoredName(c.path, base, spFullPath, ""), c.fullPath);
        EXPECT_EQ(MakeStoredName(c.path, base, spFullPathWithDrive, ""), c.withDrive);
    }
}

struct TRelativeCase {
    // Plain pointers, so each row needs three non-null strings; base is turned into a std::string
    // to build the trace.
    const char *base, *file, *expected;
};
inline void ExpectRelativePaths(const std::vector<TRelativeCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " " + c.file);
        EXPECT_EQ(RelativePath(c.base, c.file), c.expected);
    }
}

struct TPathMaskCase {
    std::string file, mask;
    // `folder` tells MatchPathMask that `file` names a folder; `expected` is whether the mask must
    // match it.
    bool folder, expected;
};
inline void ExpectPathMasks(const std::vector<TPathMaskCase>& cases, const TZAMaskBase& base) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + " ~ " + c.mask + (c.folder ? " (folder)" : ""));
        EXPECT_EQ(MatchPathMask(c.file, c.mask, c.folder, base), c.expected);
    }
}

}  // namespace parcelo::testing
