/*
 * Builds the bytes of a shortcut file in memory. Writer appends little-endian integers, byte runs,
 * NUL-terminated ANSI strings and counted UTF-16 strings to a growing vector. BuildShellLink
 * drives it in a fixed order: header, LinkInfo, the optional StringData entries, then the terminal
 * block. The flags are computed before anything is written, and they alone decide which StringData
 * entries follow. The LinkInfo size is first written as zero and patched once its end is known.
 */
#include "platform/host/ShellLinkFile.h"

#include <string>

#include "platform/LittleEndian.h"
#include "platform/host/WinPath.h"

namespace tarnwick::platform::host {

namespace {

constexpr uint32_t kHeaderSize = 0x4C;
constexpr uint8_t kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                    0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
constexpr uint32_t kLinkInfoHeaderSize = 0x1C;
constexpr uint32_t kVolumeIdAndLocalBasePath = 0x01;
// Four 32-bit fields (16 bytes) plus the one NUL byte of the empty label.
constexpr uint32_t kVolumeIdSize = 0x11;  // four fields and an empty label
constexpr uint32_t kDriveFixed = 3;
constexpr uint32_t kShowNormal = 1;

class Writer {
public:
    void U16(uint32_t v) {
        uint8_t bytes[2];
        le::PutU16(bytes, static_cast<uint16_t>(v));
        Bytes(bytes, sizeof bytes);
    }
    void U32(uint32_t v) {
        uint8_t bytes[4];
        le::PutU32(bytes, v);
        Bytes(bytes, sizeof bytes);
    }
    // The low half goes first, as for every integer in the file.
    void U64(uint64_t v) {
        U32(static_cast<uint32_t>(v));
        U32(static_cast<uint32_t>(v >> 32));
    }
    void Bytes(const uint8_t* data, size_t size) { bytes_.insert(bytes_.end(), data, data + size); }
    void AnsiZ(const std::string& text) {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        bytes_.push_back(0);
    }
    // A StringData entry: character count, then UTF-16 (the 1252 text widened).
    void CountedUnicode(const std::string& text) {
        // The 1252 text goes to UTF-8 and is decoded back to code points; one- to three-byte
        // sequences cover all NameToHost emits. The count is in UTF-16 units, not bytes: "é", one
        // 1252 byte, becomes two UTF-8 bytes and one unit.
        const std::string utf8 = NameToHost(text);
        std::u16string wide;
        for (size_t i = 0; i < utf8.size();) {
            const auto lead = static_cast<unsigned char>(utf8[i]);
            const int extra = lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
            uint32_t cp = extra == 2 ? lead & 0x0F : extra == 1 ? lead & 0x1F : lead;
            for (int k = 1; k <= extra && i + static_cast<size_t>(k) < utf8.size(); ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]) & 0x3F);
            wide.push_back(static_cast<char16_t>(cp));
            i += static_cast<size_t>(extra) + 1;
        }
        U16(static_cast<uint32_t>(wide.size()));
        for (char16_t c : wide) U16(c);
    }
    size_t Size() const { return bytes_.size(); }
    // Overwrites four bytes already written, so at plus four must not pass Size().
    void Patch32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

// StringData counts are 16-bit; longer text is cut (no Windows path comes near it).
std::string Fit(const std::string& text) { return text.substr(0, 0x7FFF); }

}  // namespace

std::vector<uint8_t> BuildShellLink(const ShellLink& link, const LinkTargetFacts& target) {
    // The flags are settled first so that the header and the blocks written after it agree.
    uint32_t flags = kHasLinkInfo | kIsUnicode;
    if (!link.WorkingDirectory.empty()) flags |= kHasWorkingDir;
    if (!link.IconFile.empty()) flags |= kHasIconLocation;

    Writer out;
    out.U32(kHeaderSize);
    out.Bytes(kLinkClsid, sizeof kLinkClsid);
    out.U32(flags);
    out.U32(target.Attributes);
    out.U64(target.WriteTime);  // creation
    out.U64(target.WriteTime);  // access
    out.U64(target.WriteTime);  // write
    out.U32(target.Size);
    // An icon index without an icon file means nothing and is not kept.
    out.U32(link.IconFile.empty() ? 0 : static_cast<uint32_t>(link.IconIndex));
    out.U32(kShowNormal);
    out.U16(0);  // hot key
    out.U16(0);
    out.U32(0);
    out.U32(0);

    // LinkInfo: header, VolumeID, LocalBasePath, CommonPathSuffix.
    const std::string basePath = Fit(link.Target);
    // LinkInfo offsets count from start. For the target "C:\A": VolumeID at 0x1C, base path at
    // 0x2D, suffix at 0x2D + 5 = 0x32, and the size patched below is 0x33.
    const size_t start = out.Size();
    const uint32_t volumeOffset = kLinkInfoHeaderSize;
    const uint32_t basePathOffset = volumeOffset + kVolumeIdSize;
    const auto suffixOffset = static_cast<uint32_t>(basePathOffset + basePath.size() + 1);
    out.U32(0);  // size, patched below
    out.U32(kLinkInfoHeaderSize);
    out.U32(kVolumeIdAndLocalBasePath);
    out.U32(volumeOffset);
    out.U32(basePathOffset);
    out.U32(0);  // no network location
    out.U32(suffixOffset);
    out.U32(kVolumeIdSize);
    out.U32(kDriveFixed);
    out.U32(0);     // serial number
    // This offset counts from the start of the VolumeID, not of LinkInfo.
    out.U32(0x10);  // label offset: right after the four fields
    out.AnsiZ("");
    out.AnsiZ(basePath);
    out.AnsiZ("");
    out.Patch32(start, static_cast<uint32_t>(out.Size() - start));

    // The working directory comes before the icon location, the order the StringData entries must
    // keep.
    if (flags & kHasWorkingDir) out.CountedUnicode(Fit(link.WorkingDirectory));
    if (flags & kHasIconLocation) out.CountedUnicode(Fit(link.IconFile));
    out.U32(0);  // terminal block
    return out.Take();
}

}  // namespace tarnwick::platform::host
