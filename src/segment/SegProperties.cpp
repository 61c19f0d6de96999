/*
 * Implements the normalising setters. The constructor runs SetSegTmpDir with an empty value, so
 * the temporary folder starts as the current folder.
 */
#include "segment/SegProperties.h"

#include <algorithm>

#include "platform/PathText.h"
#include "platform/Platform.h"

namespace tarnwick::segment {

TSegProperties::TSegProperties() { SetSegTmpDir(""); }

void TSegProperties::SetSegBaseName(const std::string& value) {
    segBaseName_ = value.empty() ? "SegData" : LowerCaseAscii(FileNamePart(value));
}

void TSegProperties::SetSegDir(const std::string& value) {
    // A relative value is resolved against the current folder at the time of the call.
    segDir_ = value.empty() ? "a:\\" : LowerCaseAscii(platform::Files().GetFullPathName(value));
}

void TSegProperties::SetSegExt(const std::string& value) { segExt_ = value.size() > 3 ? value.substr(0, 3) : value; }

void TSegProperties::SetSegSize(int32_t value) { segSize_ = std::max(value, kLeastSegSize); }

void TSegProperties::SetSegTmpDir(const std::string& value) {
    const std::string folder = value.empty() ? platform::Files().GetCurrentDirectory() : value;
    segTmpDir_ = LowerCaseAscii(WithoutTrailingBackslash(folder));
}

}  // namespace tarnwick::segment
