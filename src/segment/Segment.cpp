/*
 * Reads a segment set front to back and expands its archives. SegExpandArchives allocates the
 * buffers and calls ExpandSet. ExpandSet opens segment 1, checks its label and the set header, and
 * reads every catalogue entry with the TCompress events muted. It then fires OnSegBeforeExpand and
 * expands each archive still in the list. Every read goes through ReadSpanned, which moves on to
 * the next segment file when the current one is used up, so any header or data block may straddle
 * segments. List archives and archive data are copied into one temporary archive in SegTmpDir,
 * expanded from there, and deleted afterwards, on failure as well. TSegCompEZ wraps a run and
 * refills SegSource.
 */
#include "segment/Segment.h"

#include <algorithm>
#include <cstring>

#include "platform/PathText.h"
#include "platform/Platform.h"
#include "ui/Dialogs.h"

namespace tarnwick::segment {

namespace {

// Second line of both retry texts that OpenSegment shows in its OK/Cancel box.
constexpr const char* kRetryTail = "Correct and then press OK, or Cancel to abort";
// A line feed then a carriage return, in that order, between the two lines of a retry text.
constexpr const char* kRetryBreak = "\n\r";

// The text of a NUL-padded field: up to the first NUL byte, or the whole field.
std::string TextUpToNul(const uint8_t* bytes, size_t length) {
    const auto* end = static_cast<const uint8_t*>(std::memchr(bytes, 0, length));
    // end - bytes counts the bytes before the first NUL: a 4-byte field "ab\0\0" gives "ab", and a
    // field with no NUL is taken whole.
    return std::string(reinterpret_cast<const char*>(bytes), end ? static_cast<size_t>(end - bytes) : length);
}

// Deletes a temporary file. The list archive gives its files the attributes stored with
// the entries, and a read-only, hidden or system file would refuse the plain delete.
void DeleteTempFile(std::string path) {
    // An entry name may end in a separator, which some file systems drop on creation.
    while (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    // The loop keeps at least one character, so only an empty input path reaches this return.
    if (path.empty()) return;
    auto& files = platform::Files();
    // The plain delete is tried first; attributes are touched only when it fails.
    if (files.DeleteFile(path)) return;
    const uint32_t attributes = files.GetAttributes(path);
    // A missing path or a folder is left as it is; folders are never removed here.
    if (attributes == platform::kInvalidAttributes || (attributes & platform::faDirectory) != 0) return;
    // The result of the second delete is ignored, so a file that still cannot be deleted stays
    // behind without an error.
    files.SetAttributes(path, platform::faNormal);
    files.DeleteFile(path);
}

// Every format or stream failure of a run leaves through here as ESegError, carrying one of the
// kMsg texts.
[[noreturn]] void Fail(const char* message) { throw ESegError(message); }

// True when path names something below folder: it starts with the folder and a backslash,
// and the rest names no drive or stream (no colon).
bool InsideFolder(const std::string& path, const std::string& folder) {
    // The trailing backslash keeps "C:\tmp2\x" from matching folder "C:\tmp"; the size test
    // requires something after the prefix, and a colon after it, as in "C:\tmp\a:b", is rejected.
    const std::string prefix = WithTrailingBackslash(folder);
    return path.size() > prefix.size() && SameFileName(path.substr(0, prefix.size()), prefix) &&
           path.find(':', prefix.size()) == std::string::npos;
}

}  // namespace

// segName is the file name built by BuildSegmentPath for the segment being looked for.
std::string MissingSegmentText(const std::string& segName) {
    return std::string("Unable to locate \"") + segName + "\" on this segment!" + kRetryBreak + kRetryTail;
}

std::string WrongSegmentText() { return std::string("Incorrect segmented mounted!") + kRetryBreak + kRetryTail; }

int32_t CopyPercent(int32_t size, int32_t left) {
    // A size of zero or less counts as fully copied, which also avoids dividing by zero.
    if (size <= 0) return 100;
    // The product is taken in 64 bits so that large sizes do not overflow; size 1000 with 250 left
    // gives 750 * 100 / 1000 = 75.
    return static_cast<int32_t>((static_cast<int64_t>(size) - left) * 100 / size);
}

// --- TSegArcList -------------------------------------------------------------------------

std::unique_ptr<TSegArc> TSegArcList::Extract(int index) {
    // at() throws for a bad index before anything is moved; erase then removes the emptied slot.
    auto arc = std::move(items_.at(static_cast<size_t>(index)));
    items_.erase(items_.begin() + index);
    return arc;
}

void TSegArcList::ClearArcs() {
    while (!items_.empty()) items_.erase(items_.begin());
}

// --- TSegCompress: properties -------------------------------------------------------------

TSegCompress::TSegCompress() = default;

TSegCompress::~TSegCompress() = default;

// --- TSegCompress: a run ------------------------------------------------------------------

void TSegCompress::SegExpandArchives(TSegArcList& arcList) {
    // Each run starts unaborted, so an Abort from an earlier run does not end this one; segMode_
    // is what OnSegBefore and OnSegAfter receive.
    aborted_ = false;
    segMode_ = smExpand;
    workBuffer_ = std::make_unique<uint8_t[]>(kWorkBufferSize);
    copyBlock_ = std::make_unique<uint8_t[]>(kCopyBlockSize);
    try {
        // The temporary folder must exist before the first list archive is copied into it.
        CreateDirectoryPath(segTmpDir_);
        arcList.ClearArcs();
        ExpandSet(arcList);
    } catch (...) {
        workBuffer_.reset();
        copyBlock_.reset();
        throw;
    }
    workBuffer_.reset();
    copyBlock_.reset();
}

void TSegCompress::ExpandSet(TSegArcList& arcList) {
    uint16_t archiveCount = 0;
    try {
        OpenSegment(1);
        ReadSegmentId();
        archiveCount = ReadSetHeader();
    } catch (...) {
        CloseSegment();
        throw;
    }

    // While the catalogue is read, list archives are expanded through TCompress, and the host's
    // handlers must not see that work.
    MuteEvents();
    for (uint16_t i = 0; i < archiveCount; ++i) {
        auto arc = std::make_unique<TSegArc>();
        try {
            ReadCatalogueEntry(*arc);
        } catch (...) {
            RestoreEvents();
            CloseSegment();
            throw;
        }
        // The catalogue position is later matched against the Sequence field of each SArc header.
        arc->Sequence = i;
        arcList.Add(std::move(arc));
    }
    RestoreEvents();

    try {
        // The host may delete entries, but they must stay in rising Sequence order: the stream is
        // read once, forward, and an entry whose archive has already been passed fails with
        // kMsgInvalidSequence.
        if (OnSegBeforeExpand) OnSegBeforeExpand(arcList);
        if (aborted_) Fail(kMsgAborted);
        const int count = arcList.Count();
        for (int i = 0; i < count; ++i) ExpandArchive(arcList[i]);
    } catch (...) {
        CloseSegment();
        throw;
    }
    CloseSegment();
}

void TSegCompress::BuildSegmentPath(const std::string& dir) {
    segName_ = SegmentFileName(segBaseName_, segExt_, segNumber_);
    // SegmentFileName gives the name for segNumber_; any trailing backslash on dir is dropped so
    // exactly one separator joins them.
    segPath_ = WithoutTrailingBackslash(dir) + "\\" + segName_;
}

void TSegCompress::OpenSegment(uint16_t number) {
    auto& files = platform::Files();
    segNumber_ = number;
    BuildSegmentPath(segDir_);
    // Each pass either returns with the right segment open or shows the retry box; only Cancel, an
    // abort or a hard failure ends the loop otherwise.
    for (;;) {
        // BeforeSegment may prompt for a new folder and rebuild segPath_, so the path is checked
        // anew on every attempt.
        BeforeSegment();
        std::string retryText;
        const uint32_t attributes = files.GetAttributes(segPath_);
        if (attributes == platform::kInvalidAttributes || (attributes & platform::faDirectory) != 0) {
            retryText = MissingSegmentText(segName_);
        } else {
            uint8_t label[TSegIdHeader::kSize];
            auto probe = files.Open(segPath_, platform::OpenMode::Read);
            // A file that is present but unreadable, or that lacks the segment label, is a hard
            // failure and is not offered for retry.
            if (!probe || probe->Read(label, TSegIdHeader::kSize) != TSegIdHeader::kSize || !HasId(label, kSegId))
                Fail(kMsgStreamOpenFailed);
            // A segment file of the same set with another number gets the wrong-segment text
            // instead.
            if (TSegIdHeader::Decode(label).SegNumber == number) {
                // The segment is read through the probe's handle, from the start again (the
                // label is read once more by ReadSegmentId); opened anew if it cannot go back.
                if (probe->Seek(0, platform::SeekOrigin::Begin) != 0)
                    probe = files.Open(segPath_, platform::OpenMode::Read);
                segFile_ = std::move(probe);
                if (!segFile_) Fail(kMsgStreamOpenFailed);
                // The size includes the label; ReadSegmentId subtracts it once the label has been
                // read.
                segRemaining_ = segFile_->Size();
                return;
            }
            probe.reset();
            retryText = WrongSegmentText();
        }
        // OK loops back to BeforeSegment and another look; Cancel marks the run aborted.
        if (ui::CurrentDialogs().MessageDlg(retryText, ui::MsgType::Error, ui::MsgButtons::OkCancel) ==
            ui::ModalResult::Cancel) {
            aborted_ = true;
            Fail(kMsgAborted);
        }
    }
}

void TSegCompress::BeforeSegment() {
    if (SegPopUp) {
        // MountPrompt returns true on Cancel; segDir_ is passed by reference, so later segments
        // start from the folder entered last.
        aborted_ = MountPrompt(segDir_, segNumber_);
        if (RepaintOwner) RepaintOwner();
        if (aborted_) Fail(kMsgAborted);
        BuildSegmentPath(segDir_);
    }
    // Fires on every attempt, after any prompt, so the host sees the final name and may call
    // Abort.
    if (OnSegBefore) OnSegBefore(segMode_, segName_, segNumber_);
    if (aborted_) Fail(kMsgAborted);
}

bool TSegCompress::MountPrompt(std::string& dir, uint16_t number) {
    const std::string caption = "Mount Segment #" + std::to_string(number);
    for (;;) {
        std::string value = dir;
        // The box starts with the current folder. Cancel means abort, an empty entry asks again,
        // and any other text becomes the folder.
        if (!ui::CurrentDialogs().InputQuery(caption, "Directory Path:", value)) return true;
        if (!value.empty()) {
            dir = value;
            return false;
        }
    }
}

void TSegCompress::ReadSpanned(void* buffer, int32_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        // A used-up segment is closed, OnSegAfter fires, and the next segment is opened and its
        // label checked; one call can therefore cross any number of segments.
        if (segRemaining_ == 0) {
            CloseSegment();
            if (OnSegAfter) OnSegAfter(segMode_, segName_, segNumber_);
            if (aborted_) Fail(kMsgAborted);
            OpenSegment(static_cast<uint16_t>(segNumber_ + 1));
            ReadSegmentId();
            continue;
        }
        // Each read is capped by the work buffer, the bytes still wanted and the bytes left in the
        // segment: wanting 10 with 4 left reads 4, then switches segments.
        const auto want = static_cast<int32_t>(std::min<int64_t>({kWorkBufferSize, count, segRemaining_}));
        const int32_t n = segFile_->Read(out, want);
        // A segment that ends before its size said (it shrank while open, or a read error):
        // stop instead of asking for the same bytes for ever.
        if (n <= 0) Fail(kMsgStreamReadFailed);
        out += n;
        segRemaining_ -= n;
        count -= n;
        LetMessagesRun();
    }
}

void TSegCompress::ReadSegmentId() {
    uint8_t label[TSegIdHeader::kSize];
    if (!segFile_ || segFile_->Read(label, TSegIdHeader::kSize) != TSegIdHeader::kSize || !HasId(label, kSegId))
        Fail(kMsgInvalidSegmentId);
    // The label is not part of the set stream, so it is taken off the byte count that ReadSpanned
    // uses.
    segRemaining_ -= TSegIdHeader::kSize;
}

uint16_t TSegCompress::ReadSetHeader() {
    uint8_t bytes[TSegSetHeader::kSize] = {};
    ReadSpanned(bytes, TSegSetHeader::kSize);
    if (!HasId(bytes, kSetId)) Fail(kMsgInvalidSetHeader);
    return TSegSetHeader::Decode(bytes).ArchiveCount;
}

// With the count at zero, a later ReadSpanned would open the next segment rather than read from a
// closed file.
void TSegCompress::CloseSegment() {
    segFile_.reset();
    segRemaining_ = 0;
}

void TSegCompress::MuteEvents() {
    // The host's handlers are moved aside and replaced by no-op lambdas until RestoreEvents.
    savedOnCompress_ = std::move(OnCompress);
    savedOnExpand_ = std::move(OnExpand);
    savedOnRecognize_ = std::move(OnRecognize);
    savedOnCheckFile_ = std::move(OnCheckFile);
    savedOnShowProgress_ = std::move(OnShowProgress);
    OnCompress = [](Stream&, Stream&, std::string&, int32_t&, int32_t&) {};
    OnExpand = [](Stream&, Stream&, int32_t, int32_t, const std::string&, int32_t&) {};
    OnRecognize = [](const std::string&, bool&) {};
    // Keeps every file of a list archive inside the temporary folder, and notes the files it
    // creates so that a failed list archive leaves none of them behind (and nothing else).
    OnCheckFile = [this](std::string& path, compress::TCProcessMode) {
        if (!InsideFolder(path, segTmpDir_)) throw compress::EUnsafeEntryName(path);
        // A path is recorded only when nothing exists there yet, so the cleanup after a failed
        // list archive never deletes a file that was already present.
        if (platform::Files().GetAttributes(path) == platform::kInvalidAttributes) listArchiveCreated_.push_back(path);
    };
    OnShowProgress = [](int32_t&) {};
}

void TSegCompress::RestoreEvents() {
    OnCompress = std::move(savedOnCompress_);
    OnExpand = std::move(savedOnExpand_);
    OnRecognize = std::move(savedOnRecognize_);
    OnCheckFile = std::move(savedOnCheckFile_);
    OnShowProgress = std::move(savedOnShowProgress_);
    // Each saved slot is cleared after the move, so it is plainly empty until the next MuteEvents.
    savedOnCompress_ = nullptr;
    savedOnExpand_ = nullptr;
    savedOnRecognize_ = nullptr;
    savedOnCheckFile_ = nullptr;
    savedOnShowProgress_ = nullptr;
}

std::string TSegCompress::TempArchiveName() const {
    // Every list archive and archive reuses this one path, which is why each use deletes it first.
    return WithoutTrailingBackslash(segTmpDir_) + "\\" + segBaseName_ + ".$A$";
}

void TSegCompress::CopySetBytes(platform::File& out, int32_t count, bool reportProgress) {
    // The set is read in chunks of the work buffer's size as always (each chunk reported),
    // but gathered and written in large blocks: one call to the system per block.
    const int32_t size = count;
    uint8_t* const block = copyBlock_.get();
    int32_t filled = 0;
    const auto writeBlock = [&] {
        if (filled > 0 && out.Write(block, filled) != filled) throw EWriteError(tempArchive_, out.LastErrorText());
        filled = 0;
    };
    while (count > 0) {
        const int32_t chunk = std::min(count, kWorkBufferSize);
        // A block holds 32 chunks, so it is flushed before the chunk that would overflow it: 33
        // full chunks give one 32-chunk write and one final 1-chunk write.
        if (filled + chunk > kCopyBlockSize) writeBlock();
        ReadSpanned(block + filled, chunk);
        filled += chunk;
        count -= chunk;
        // The percentage is reported after each chunk; three equal chunks report 33, 66 and 100.
        if (reportProgress && OnSegShowProgress) OnSegShowProgress(CopyPercent(size, count));
    }
    writeBlock();
}

void TSegCompress::SkipSetBytes(int32_t count) {
    while (count > 0) {
        const int32_t chunk = std::min(count, kWorkBufferSize);
        // Unwanted archive data still has to be read, because the set is a single forward stream
        // spread over segments.
        ReadSpanned(workBuffer_.get(), chunk);
        count -= chunk;
    }
}

void TSegCompress::ReadCatalogueEntry(TSegArc& arc) {
    auto& files = platform::Files();
    uint8_t bytes[TSegScanHeader::kSize] = {};
    ReadSpanned(bytes, TSegScanHeader::kSize);
    if (!HasId(bytes, kScanId)) Fail(kMsgInvalidScanHeader);
    const auto header = TSegScanHeader::Decode(bytes);
    // The name is bounded before it is read into the work buffer.
    if (header.NameLength > kMaxNameLength) Fail(kMsgInvalidNameLength);
    if (header.ListArchiveSize < 0) Fail(kMsgInvalidListSize);
    // Record length is checked only when a list archive exists, since it is used only to cut up
    // the list file.
    if (header.ListArchiveSize > 0 && (header.RecordLength < 1 || header.RecordLength > kMaxRecordLength))
        Fail(kMsgInvalidRecordLength);

    std::memset(workBuffer_.get(), 0, kWorkBufferSize);
    ReadSpanned(workBuffer_.get(), header.NameLength);
    arc.Template = TextUpToNul(workBuffer_.get(), header.NameLength);
    arc.ArcPath = FolderPart(arc.Template);
    arc.Attribute = header.Attribute;
    arc.Files.clear();
    // Without a list archive, Files stays empty and the archive later expands nothing.
    if (header.ListArchiveSize == 0) return;

    tempArchive_ = TempArchiveName();
    DeleteTempFile(tempArchive_);
    {
        auto out = files.Open(tempArchive_, platform::OpenMode::Create);
        if (!out) Fail(kMsgStreamOpenFailed);
        try {
            // List archives are copied without OnSegShowProgress reports.
            CopySetBytes(*out, header.ListArchiveSize, false);
        } catch (...) {
            // The file is closed before it is deleted.
            out.reset();
            DeleteTempFile(tempArchive_);
            throw;
        }
    }

    const std::string savedTarget = TargetPath();
    // The list archive expands into the temporary folder; the host's target path is put back on
    // both paths.
    SetTargetPath(WithoutTrailingBackslash(segTmpDir_) + "\\");
    std::vector<std::string> selection;
    listArchiveCreated_.clear();
    try {
        compress::TCompressedFileList listed;
        ListArchiveFile(tempArchive_, listed);
        for (const auto& entry : listed) selection.push_back(entry.Name);
        ExpandArchiveFile(tempArchive_, &selection);
    } catch (...) {
        SetTargetPath(savedTarget);
        DeleteTempFile(tempArchive_);
        // Only files that OnCheckFile saw being created are removed.
        for (const auto& path : listArchiveCreated_) DeleteTempFile(path);
        listArchiveCreated_.clear();
        throw;
    }
    const std::vector<std::string> created = std::move(listArchiveCreated_);
    listArchiveCreated_.clear();
    SetTargetPath(savedTarget);
    DeleteTempFile(tempArchive_);
    // A list archive that names no entry gives no list file.
    if (selection.empty()) throw Exception(kMsgListIndex);
    listFile_ = selection.front();
    // Only the first entry is the list file; anything else the list archive created is
    // temporary as well.
    for (size_t i = 1; i < selection.size(); ++i)
        if (selection[i] != listFile_ && std::find(created.begin(), created.end(), selection[i]) != created.end())
            DeleteTempFile(selection[i]);

    // The list file is read with the record length from this entry's Scan header.
    ReadListFile(arc, header.RecordLength);
}

void TSegCompress::ReadListFile(TSegArc& arc, int32_t recordLength) {
    auto& files = platform::Files();
    auto list = files.Open(listFile_, platform::OpenMode::Read);
    if (!list) {
        DeleteTempFile(listFile_);
        Fail(kMsgStreamOpenFailed);
    }
    // Records are read one at a time and the last may be short: length 12 over 30 bytes gives
    // records of 12, 12 and 6 bytes, hence three names.
    int64_t remaining = list->Size();
    while (remaining > 0) {
        std::memset(workBuffer_.get(), 0, kWorkBufferSize);
        const auto want = static_cast<int32_t>(std::min<int64_t>(recordLength, remaining));
        const int32_t n = list->Read(workBuffer_.get(), want);
        if (n <= 0) {
            list.reset();
            DeleteTempFile(listFile_);
            Fail(kMsgStreamReadFailed);
        }
        // Text stops at the first NUL, then trailing blanks are removed: "a.txt" padded with
        // blanks comes back as "a.txt".
        std::string name = TextUpToNul(workBuffer_.get(), static_cast<size_t>(n));
        while (!name.empty() && name.back() == ' ') name.pop_back();
        arc.Files.push_back(std::move(name));
        remaining -= n;
    }
    list.reset();
    // The list file is deleted after reading, as it is on both failure paths above.
    DeleteTempFile(listFile_);
}

void TSegCompress::ExpandArchive(TSegArc& arc) {
    auto& files = platform::Files();
    TSegArcHeader header;
    // SArc headers come in stream order. A lower Sequence belongs to an archive dropped from the
    // list and its data is skipped; a higher one means this entry's archive was already passed.
    for (;;) {
        uint8_t bytes[TSegArcHeader::kSize] = {};
        ReadSpanned(bytes, TSegArcHeader::kSize);
        if (!HasId(bytes, kArcId)) Fail(kMsgInvalidArchiveHeader);
        header = TSegArcHeader::Decode(bytes);
        if (header.Size < 0) Fail(kMsgInvalidArchiveSize);
        if (header.Sequence > arc.Sequence) Fail(kMsgInvalidSequence);
        if (header.Sequence == arc.Sequence) break;
        SkipSetBytes(header.Size);
    }

    tempArchive_ = TempArchiveName();
    DeleteTempFile(tempArchive_);
    {
        auto out = files.Open(tempArchive_, platform::OpenMode::Create);
        if (!out) Fail(kMsgStreamOpenFailed);
        try {
            // Unlike list archives, archive data reports progress.
            CopySetBytes(*out, header.Size, true);
        } catch (...) {
            out.reset();
            DeleteTempFile(tempArchive_);
            throw;
        }
    }

    try {
        // Subfolders named by the entries are created below the template's folder.
        MakeDirectories = true;
        SetTargetPath(arc.ArcPath);
        ExpandTempArchive(tempArchive_, arc, header);
        if (OnSegAfterArchive) OnSegAfterArchive(header, arc.Template);
        // The host may call Abort from OnSegAfterArchive.
        if (aborted_) Fail(kMsgAborted);
    } catch (...) {
        DeleteTempFile(tempArchive_);
        throw;
    }
    DeleteTempFile(tempArchive_);
}

void TSegCompress::ExpandTempArchive(const std::string& tempArchive, TSegArc& arc, const TSegArcHeader&) {
    // Only the names in arc.Files are expanded; the header is not used here.
    ExpandArchiveFile(tempArchive, &arc.Files);
}

void TSegCompress::LetMessagesRun() {
    // Runs after every chunk read from the set; does nothing when unset.
    if (ProcessMessages) ProcessMessages();
}

// --- TSegCompEZ ---------------------------------------------------------------------------

TSegCompEZ::TSegCompEZ() = default;
TSegCompEZ::~TSegCompEZ() = default;

void TSegCompEZ::SegExpand() {
    // The target path is cleared before and after the run, also when it fails; SegSource is
    // replaced only after a successful run, with the templates of the entries left in arcList_.
    SetTargetPath("");
    try {
        SegExpandArchives(arcList_);
        std::vector<std::string> templates;
        for (int i = 0; i < arcList_.Count(); ++i) templates.push_back(arcList_[i].Template);
        segSource_ = std::move(templates);
    } catch (...) {
        SetTargetPath("");
        throw;
    }
    SetTargetPath("");
}

}  // namespace tarnwick::segment
