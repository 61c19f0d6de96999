// The expansion of the install media into the workspace folder: the rules of the bootstrap
// window TUNZIP without the window. setup.exe's bootstrap window, the Linux front end and
// `tarnwick-media extract` all run the media through UnzipExpansion.
//
// The window is a thin shell around it:
//
//   TUNZIP (caption "TWK2000 - Setup", 339 x 71, Label1, ProgressBar1, Timer1)
//     FormShow     -> Timer1.Enabled = true
//     Timer1Timer  -> Timer1.Enabled = false; expansion.ExpandInstallMedia()
//     FormClose    -> free the window on close; make the wizard visible
//   and it fills UnzipWindowServices so that the expansion can move ProgressBar1, let
//   pending messages run, repaint the wizard and close the window.
//
// ExpandInstallMedia, in this order:
//   1. let messages run; ExpandFailed := false
//   2. SegCompEZ1: SegBaseName "disk", SegDir := SourceDir, SegTmpDir := SegTempDir;
//      archive list and SegSource emptied
//   3. WorkDir created fresh (its parents as needed), SegTempDir with its parents
//   4. SegCompEZ1.SegExpand: SegCompEZ1SegBefore before every look at a segment,
//      SegCompEZ1CheckFile for every entry about to be written
//   5. ReadInstallScript(WorkDir)
//   6. let messages run, repaint the wizard, let messages run
//   7. archive list and SegSource emptied; ExpandFailed := false; close the window
//   8. any failure of steps 2 to 7: the one message "Error Expanding Files!!", archive list
//      and SegSource emptied, the window closed, ExpandFailed := true
//
// Decisions of this implementation:
// - The workspace folder has a predictable name (twk2000_ + the time of day). It is made
//   with one CreateDirectory call that must succeed: an existing folder, file, junction or
//   symbolic link of that name is never expanded into; the run fails with
//   EWorkspaceNotFresh (shown as "Error Expanding Files!!").
// - Every path SegCompEZ1CheckFile builds lies inside WorkDir: the path it is given must be
//   a drive path ("c:\myapp\a.exe"); a rooted or UNC path, a further drive or stream colon
//   or a ".." component is refused with EUnsafeEntryName before anything is written.
// - WorkDir ends with "\" and the path handed in continues with one after its drive, so the
//   two are joined with one backslash ("...\twk2000_123456\myapp\a.exe").
// - A missing segment is asked for with at most two "Please Insert Disk #" boxes per look,
//   then the segment reader's retry box; there is no automatic give-up after a number of
//   looks. Cancel in the retry box is the way out (a disk may take a while to find).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "compress/Compress.h"
#include "platform/Exceptions.h"
#include "segment/Segment.h"
#include "ui/Form.h"
#include "ui/Label.h"
#include "ui/ProgressBar.h"
#include "ui/Timer.h"

namespace tarnwick::bootstrap {

// The window's texts.
inline constexpr const char* kUnzipCaption = "TWK2000 - Setup";
inline constexpr const char* kUnzipLabelText =
    "Tarnwick is De-Compressing files needed to Setup the Wizard. Please Standby.";
// The one message shown for every failure of the expansion.
inline constexpr const char* kExpandErrorText = "Error Expanding Files!!";
// The files copied from the media into WorkDir whenever segment 1 is looked for, in order.
inline constexpr const char* kMediaFileNames[] = {"setup.exe", "install.cfg", "finstall.cfg"};

// "Please Insert Disk #2 into Floppy Drive." (the number not padded).
std::string InsertDiskText(uint16_t number);
// The segment number as it ends a segment file name: padded with "0" to three digits at
// least ("002", "1234").
std::string SegmentNumberText(uint16_t number);

// The workspace folder already exists (as a folder, a file, a junction or a symbolic link)
// or cannot be created.
class EWorkspaceNotFresh : public Exception {
public:
    explicit EWorkspaceNotFresh(const std::string& folder)
        : Exception(FormatMessage("The workspace folder %s exists already or cannot be created", folder)) {}
};

// True once this process has made the workspace folder WorkDir itself (set by step 3).
// Whoever removes the workspace folder later (the wizard's destruction) removes it only
// when this is set: a folder of that name that was there before is never touched.
inline bool WorkspaceMadeByThisRun = false;

// What the bootstrap window gives the expansion. Each is optional (unset: nothing to do).
struct UnzipWindowServices {
    std::function<void(int32_t)> SetProgressMax;       // ProgressBar1.Max
    std::function<void(int32_t)> SetProgressPosition;  // ProgressBar1.Position (the bar keeps it within Max)
    std::function<void()> ProcessMessages;             // let pending window messages run
    std::function<void()> RepaintWizard;               // repaint the wizard window
    std::function<void()> CloseWindow;                 // close the bootstrap window
};

// The bootstrap window's component and handlers. Reads and sets the process-wide values
// SourceDir, WorkDir, SegTempDir, InstallFiles and ExpandFailed (startup/Workspace.h).
class UnzipExpansion {
public:
    // SegCompEZ1 gets the window's design values: SegBaseName "disk", SegDir "a:\",
    // SegPopUp false, SegSize 1,440,000, SegTmpDir "\windows\temp", bmRecursive, coLZH5,
    // SegMultiArc true, MakeDirectories true, ExceptionOnFileError false, Key 0,
    // CheckSpaceBeforeExpand false, OnSegBefore and OnCheckFile bound to the handlers below.
    UnzipExpansion();
    UnzipExpansion(const UnzipExpansion&) = delete;
    UnzipExpansion& operator=(const UnzipExpansion&) = delete;

    segment::TSegCompEZ SegCompEZ1;
    UnzipWindowServices Window;
    // Step 5: the wizard's ReadInstallScript, called with WorkDir. Unset: not read (the
    // media tool, which only expands).
    std::function<void(const std::string& folder)> ReadInstallScript;
    // Media built without a setup program: a missing setup.exe is not copied instead of
    // ending the expansion. False for setup.exe and the Linux front end.
    bool SetupProgramOptional = false;

    // Steps 1 to 8. Never throws: a failure is shown as "Error Expanding Files!!" and
    // leaves ExpandFailed true; FailureReason() then holds the message behind it.
    void ExpandInstallMedia();
    // Steps 2 to 5 without the window around them: failures pass on to the caller
    // unchanged, and ExpandFailed is left alone. The media tool reports its own errors.
    void ExpandMedia();

    // OnSegBefore: before every attempt to open segment SegNumber.
    void SegCompEZ1SegBefore(segment::TSegMode SegMode, const std::string& SegName, uint16_t SegNumber);
    // OnCheckFile: filepath := WorkDir + filepath without its drive; progress += 1.
    void SegCompEZ1CheckFile(std::string& filepath, compress::TCProcessMode mode);

    int32_t ProgressMax() const { return progressMax_; }
    int32_t ProgressPosition() const { return progressPosition_; }
    const std::string& FailureReason() const { return failureReason_; }

private:
    void PrepareComponent();
    void CreateWorkspaceFolders();
    void CopyMediaFiles();
    void ClearComponentLists();
    void LetMessagesRun();
    void SetProgress(int32_t position);
    // The install log names an entry once the next one begins or the set is done, so that
    // an entry whose expansion failed is not logged as expanded.
    void LogPendingEntry();

    std::string pendingEntry_;
    int32_t progressMax_ = 100;
    int32_t progressPosition_ = 0;
    std::string failureReason_;
};

// The path inside workDir that an entry path of the archives ("c:\myapp\a.exe") stands
// for: workDir + the path without its drive, joined with one backslash. Throws
// EUnsafeEntryName for a path that is not a drive path, that holds another colon or a
// ".." component, or that names no file below its drive.
std::string PathInsideWorkDir(const std::string& workDir, const std::string& entryPath);

// Creates folder (ending in "\" or not) as a new folder, its missing parents first. Throws
// EWorkspaceNotFresh when something of that name exists already or it cannot be created.
void CreateFreshFolder(const std::string& folder);


// The bootstrap window: a small modal window without buttons that runs the expansion one
// second after it is shown and closes itself when the expansion ends, either way. It is a
// thin shell over UnzipExpansion (the component SegCompEZ1 and the rules above).
//
// The wizard creates it (owned by the application), stores it in UNZIP, gives it its
// ReadInstallScript and ShowWizard, and shows it modally; afterwards it reads ExpandFailed.
class TUNZIP : public ui::TForm {
public:
    explicit TUNZIP(ui::TComponent* owner);
    ~TUNZIP() override;

    ui::TLabel* Label1;
    ui::TProgressBar* ProgressBar1;
    ui::TTimer* Timer1;
    UnzipExpansion Expansion;

    // The wizard's script reader (step 5), its repaint and what makes it visible on close.
    std::function<void(const std::string& folder)> ReadInstallScript;
    std::function<void()> RepaintWizard;
    std::function<void()> ShowWizard;

    void FormShow();
    void Timer1Timer();
    void FormClose(ui::TCloseAction& Action);

    // Why the expansion failed (empty after success).
    const std::string& FailureReason() const { return Expansion.FailureReason(); }
};

// The one bootstrap window of the process while it exists (set by the wizard before it
// shows the window, cleared when the window goes).
inline TUNZIP* UNZIP = nullptr;

}  // namespace tarnwick::bootstrap
