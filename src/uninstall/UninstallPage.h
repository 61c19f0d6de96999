// What the uninstall run and the uninstall-mode start tell the uninstaller page, and the
// one question they ask. The wizard page implements it with real controls; tests and the
// Linux front end implement it without windows. Nothing here knows of a toolkit.
#pragma once

#include <string>
#include <vector>

namespace tarnwick::uninstall {

// The four steps of the page, each with a caption (Start1 .. Start4) and a status mark
// (Start1Mark .. Start4Mark) to its left.
enum class TUninstallStep {
    usFiles = 1,        // Start1 "Remove Installed Files."
    usDirectories = 2,  // Start2 "Remove Extra Directories Created."
    usFolders = 3,      // Start3 "Remove Folders."
    usRegistry = 4,     // Start4 "Remove Register Information."
};

// The answer to the question about a file that Windows may use (buttons Yes, No and All;
// Yes is the default, Escape answers No).
enum class TConfirmAnswer {
    caYes = 1,
    caNo = 2,
    caAll = 3,
    caClosed = 4,  // the box was closed in another way: counts as No
};

class UninstallPage {
public:
    virtual ~UninstallPage() = default;

    // The step's mark shows the picture of a step that has begun (GreenImage).
    virtual void MarkStepBegun(TUninstallStep step) = 0;
    // The step's caption in bold (the running step) or regular.
    virtual void SetStepBold(TUninstallStep step, bool bold) = 0;
    // The status text under the "Status:" caption (Label5).
    virtual void SetStatus(const std::string& text) = 0;
    // ProgressBar2: its range, and one step forward.
    virtual void SetProgressRange(int minimum, int maximum) = 0;
    virtual void StepProgress() = 0;
    // The start button Remove ("&Start"): whether it can be pressed, and its caption.
    virtual void SetRemoveEnabled(bool enabled) = 0;
    virtual void SetRemoveCaption(const std::string& caption) = 0;
    // The banner's second text line (TextInfo2).
    virtual void SetBannerLine2(const std::string& text) = 0;
    // Lets pending window messages run, so that the page repaints.
    virtual void ProcessMessages() = 0;
    // The confirmation box (question icon, buttons Yes, No and All) with this text.
    virtual TConfirmAnswer ConfirmDelete(const std::string& message) = 0;
    // What the run left in place and why, one line each, once before the wizard closes
    // (only when there is something to tell).
    virtual void ReportKept(const std::vector<std::string>& lines) { (void)lines; }
    // Closes the wizard; the program then ends.
    virtual void CloseWizard() = 0;
};

}  // namespace tarnwick::uninstall
