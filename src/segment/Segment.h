// Segmented archives: TSegCompress reads a segment set (numbered segment files holding a
// catalogue and multi-file archives, layout in SegFormat.h) and expands its archives into
// the folders their templates name; TSegCompEZ wraps a whole run in one call. The writing
// side (TSegWriter) is in SegWriter.h.
//
// A run reads the set stream once, front to back:
//   segment 1 label, set header
//   catalogue: per entry the Scan header, the archive template, the list archive (expanded
//              into SegTmpDir to give the list file: the names of the entries to expand)
//   OnSegBeforeExpand (the host may trim the list)
//   archives:  per wanted archive the SArc header and its data, copied into the temporary
//              archive SegTmpDir\<SegBaseName>.$A$ and expanded from there below its folder
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compress/Compress.h"
#include "platform/Exceptions.h"
#include "platform/FileSystem.h"
#include "segment/SegFormat.h"
#include "segment/SegProperties.h"

namespace tarnwick::segment {

// The messages of ESegError.
inline constexpr const char* kMsgAborted = "(TSegCompress) Operation aborted by user";
inline constexpr const char* kMsgStreamOpenFailed = "(TSegCompress) Stream open failed";
inline constexpr const char* kMsgInvalidSegmentId = "(TSegCompress) Invalid Segment ID Header";
inline constexpr const char* kMsgInvalidSetHeader = "(TSegCompress) Invalid Segment Header ID";
inline constexpr const char* kMsgInvalidScanHeader = "(TSegCompress) Invalid Scan ID Header";
inline constexpr const char* kMsgInvalidArchiveHeader = "(TSegCompress) Invalid Archive ID Header";
inline constexpr const char* kMsgInvalidSequence = "(TSegCompress) Invalid Archive sequence number";
inline constexpr const char* kMsgStreamReadFailed = "(TSegCompress) Stream read failed";
// Sizes in a header that the work buffer or the stream cannot hold.
inline constexpr const char* kMsgInvalidNameLength = "(TSegCompress) Invalid Scan Header name length";
inline constexpr const char* kMsgInvalidRecordLength = "(TSegCompress) Invalid Scan Header record length";
inline constexpr const char* kMsgInvalidListSize = "(TSegCompress) Invalid Scan Header list archive size";
inline constexpr const char* kMsgInvalidArchiveSize = "(TSegCompress) Invalid Archive size";
// Taking the first path of an empty list (a list archive that wrote no file).
inline constexpr const char* kMsgListIndex = "List index out of bounds (0)";

class ESegError : public Exception {
    using Exception::Exception;
};

// The texts of the retry box.
std::string MissingSegmentText(const std::string& segName);
std::string WrongSegmentText();

// The mode passed to OnSegBefore and OnSegAfter. A run passes smExpand.
enum TSegMode : uint8_t { smIdle = 0, smExpand = 1 };

// One archive of a set.
class TSegArc {
public:
    std::string Template;            // archive template from the catalogue entry
    std::string ArcPath;             // folder part of Template: where the archive expands
    uint16_t Sequence = 0;           // 0-based position in the catalogue
    uint8_t Attribute = 0;           // byte 8 of the catalogue entry, kept, not interpreted
    std::vector<std::string> Files;  // entry names from the list file: the selection
};

// The archives of a set; owns its entries.
class TSegArcList {
public:
    TSegArcList() = default;
    ~TSegArcList() { ClearArcs(); }
    TSegArcList(TSegArcList&&) = default;
    TSegArcList& operator=(TSegArcList&&) = default;

    int Count() const { return static_cast<int>(items_.size()); }
    TSegArc& operator[](int index) { return *items_.at(static_cast<size_t>(index)); }
    const TSegArc& operator[](int index) const { return *items_.at(static_cast<size_t>(index)); }
    void Add(std::unique_ptr<TSegArc> arc) { items_.push_back(std::move(arc)); }
    // Frees the entry at index.
    void Delete(int index) { items_.erase(items_.begin() + index); }
    // Takes the entry at index out of the list without freeing it.
    std::unique_ptr<TSegArc> Extract(int index);
    void Exchange(int a, int b) { std::swap(items_.at(static_cast<size_t>(a)), items_.at(static_cast<size_t>(b))); }
    // Frees every entry, taking entry 0 each time, and empties the list.
    void ClearArcs();

private:
    std::vector<std::unique_ptr<TSegArc>> items_;
};

using TSegBeforeEvent = std::function<void(TSegMode SegMode, const std::string& SegName, uint16_t SegNumber)>;
using TSegAfterEvent = std::function<void(TSegMode SegMode, const std::string& SegName, uint16_t SegNumber)>;
using TSegBeforeExpandEvent = std::function<void(TSegArcList& SegArcList)>;
using TSegAfterArchiveEvent = std::function<void(TSegArcHeader& SegArcHdr, const std::string& Template)>;
using TSegShowProgressEvent = std::function<void(int32_t PercentageDone)>;

// Percentage of an archive copied out of the set: (size - left) * 100 / size, rounded down,
// 0..100 for every size.
int32_t CopyPercent(int32_t size, int32_t left);

// The properties (SegBaseName, SegDir, SegExt, SegSize, SegTmpDir) are those of
// TSegProperties; SegSize is not consulted when reading.
class TSegCompress : public compress::TCompress, public TSegProperties {
public:
    TSegCompress();
    virtual ~TSegCompress();

    bool SegPopUp = true;  // ask for every segment's folder

    // Events, in the order a run fires them.
    TSegBeforeEvent OnSegBefore;              // before every attempt to open a segment
    TSegAfterEvent OnSegAfter;                // a segment used up, moving to the next
    TSegBeforeExpandEvent OnSegBeforeExpand;  // the catalogue is read, nothing expanded yet
    TSegShowProgressEvent OnSegShowProgress;  // after each chunk copied out of the set
    TSegAfterArchiveEvent OnSegAfterArchive;  // after each archive is expanded

    // The owning window's services: let pending window messages run (after every chunk
    // read from the set) and repaint the owner (after a mount prompt). Unset: nothing to do.
    std::function<void()> ProcessMessages;
    std::function<void()> RepaintOwner;

    // Expands the set in SegDir into the folders of its templates. On return arcList holds
    // the catalogue as OnSegBeforeExpand left it; the caller owns it.
    void SegExpandArchives(TSegArcList& arcList);

    // Makes the run end with "Operation aborted by user" at its next check (after an event).
    void Abort() { aborted_ = true; }
    bool Aborted() const { return aborted_; }
    TSegMode SegMode() const { return segMode_; }

protected:
    // The steps of a run, in reading order.
    void ExpandSet(TSegArcList& arcList);
    void OpenSegment(uint16_t number);
    void BuildSegmentPath(const std::string& dir);
    void BeforeSegment();
    bool MountPrompt(std::string& dir, uint16_t number);
    void ReadSpanned(void* buffer, int32_t count);
    void ReadSegmentId();
    uint16_t ReadSetHeader();
    void ReadCatalogueEntry(TSegArc& arc);
    void ExpandArchive(TSegArc& arc);
    void CloseSegment();
    void MuteEvents();
    void RestoreEvents();

    // Expands the temporary archive that holds arc's data. Tools that look at the
    // archives instead (listing, testing) override it.
    virtual void ExpandTempArchive(const std::string& tempArchive, TSegArc& arc, const TSegArcHeader& header);

    const std::string& TempArchivePath() const { return tempArchive_; }

private:
    std::string TempArchiveName() const;
    // Copies count bytes of the set stream into the open file, through the work buffer.
    void CopySetBytes(platform::File& out, int32_t count, bool reportProgress);
    void SkipSetBytes(int32_t count);
    void ReadListFile(TSegArc& arc, int32_t recordLength);
    void LetMessagesRun();


    uint16_t segNumber_ = 0;
    std::string segName_;
    std::string segPath_;
    bool aborted_ = false;
    TSegMode segMode_ = smIdle;
    std::unique_ptr<uint8_t[]> workBuffer_;
    // The temporary archive is written in blocks of this size (a whole number of chunks).
    static constexpr int32_t kCopyBlockSize = 32 * kWorkBufferSize;
    std::unique_ptr<uint8_t[]> copyBlock_;
    int64_t segRemaining_ = 0;
    std::unique_ptr<platform::File> segFile_;
    std::string tempArchive_;
    std::string listFile_;

    // The TCompress events while the catalogue is read, and the files the list archives
    // created meanwhile (removed again if a list archive fails; files that were there before
    // are left alone).
    compress::TCompressEvent savedOnCompress_;
    compress::TExpandEvent savedOnExpand_;
    compress::TRecognizeEvent savedOnRecognize_;
    compress::TFilenameCheckEvent savedOnCheckFile_;
    compress::TShowProgressEvent savedOnShowProgress_;
    std::vector<std::string> listArchiveCreated_;
};

enum TBuildMode : uint8_t { bmFlat = 0, bmRecursive = 1 };

class TSegCompEZ : public TSegCompress {
public:
    TSegCompEZ();
    ~TSegCompEZ() override;

    // How a set is built; stored only.
    TBuildMode SegBuildMode = bmRecursive;
    compress::TCompressionMethod SegCompType = compress::coLZH;
    bool SegMultiArc = false;

    const std::vector<std::string>& SegSource() const { return segSource_; }
    void SetSegSource(const std::vector<std::string>& value) { segSource_ = value; }
    std::vector<std::string>& SegSourceList() { return segSource_; }
    TSegArcList& ArcList() { return arcList_; }

    // Expands the set into the component's own list and refills SegSource with the
    // templates of the archives expanded.
    void SegExpand();

private:
    std::vector<std::string> segSource_;
    TSegArcList arcList_;
};

}  // namespace tarnwick::segment
