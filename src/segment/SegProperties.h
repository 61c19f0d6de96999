// The properties that name a segment set, shared by the reader and the writer so that both
// normalise them by the same rules.
#pragma once

#include <cstdint>
#include <string>

namespace tarnwick::segment {

// The smallest segment file a set is cut into.
inline constexpr int32_t kLeastSegSize = 16384;

class TSegProperties {
public:
    // The setters normalise what is written.
    const std::string& SegBaseName() const { return segBaseName_; }
    void SetSegBaseName(const std::string& value);  // file-name part, lower case; "SegData" if empty
    const std::string& SegDir() const { return segDir_; }
    void SetSegDir(const std::string& value);  // full path, lower case; "a:\" if empty
    const std::string& SegExt() const { return segExt_; }
    void SetSegExt(const std::string& value);  // at most three characters
    int32_t SegSize() const { return segSize_; }
    void SetSegSize(int32_t value);  // at least kLeastSegSize
    const std::string& SegTmpDir() const { return segTmpDir_; }
    void SetSegTmpDir(const std::string& value);  // no trailing "\", lower case; the current folder if empty

protected:
    TSegProperties();
    ~TSegProperties() = default;
    TSegProperties(const TSegProperties&) = default;
    TSegProperties& operator=(const TSegProperties&) = default;

    std::string segBaseName_ = "SegData";
    std::string segDir_ = "a:\\";
    std::string segExt_;
    int32_t segSize_ = 1440000;
    std::string segTmpDir_;
};

}  // namespace tarnwick::segment
