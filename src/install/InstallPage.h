// What the install run and the finish actions need from the wizard, and what they tell it.
//
// The runs include no window code: the wizard's install and finish pages pass the user's
// choices in as InstallChoices and FinishChoices, and implement InstallPage, through which
// the runs show their progress. Every call comes on the thread that called the run.
//
//   wizard page                       install run
//   -----------                       -----------
//   CheckBox1, CheckBox2, ListView1,  InstallChoices  ->  RunInstall
//   TextInfo1
//   Image1 / Label1Mark / Label2Mark  <-  MarkGreen(StatusMark)
//   Dest1, Label1, Label2, RxLabel2   <-  SetLabel(PageLabel, text)
//   ProgressBar1                      <-  SetProgressMax, SetProgressPosition
//   Application.ProcessMessages       <-  ProcessMessages
//   a note to the user, run goes on   <-  ReportSkipped(message)
//   the error, page offers Close      <-  ReportFailure(message)
//   Notebook1 to page 6 ("Finished")  <-  ShowFinishPage
//   reboot, LaunchItOption, LaunchIt  FinishChoices   ->  Finished1Click
//   the wizard's Close                <-  Close
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick::install {

// What the script says about the product for the list of installed software: install.cfg's
// [Setup Screen] "Publisher" and "Display Version". An empty value is not registered.
struct ProductInfo {
    std::string Publisher;
    std::string DisplayVersion;
};

// The choices of the folders page and the banner's title, read when "&Install" is pressed.
struct InstallChoices {
    bool CheckBox1 = false;  // "Add Folder to Start Menu": the program group in the Start menu
    bool CheckBox2 = false;  // "Add Folder to Desktop": the program group on the desktop
    // The check marks of ListView1, three rows per [Desktop] entry in entry order: rows 3i,
    // 3i+1, 3i+2 are the Start menu, desktop and Quick Launch shortcut of entry i. Missing
    // rows count as unchecked.
    std::vector<bool> ShortcutRows;
    // The caption of the banner label TextInfo1: the installation's title, under which it is
    // registered and which the uninstall log records.
    std::string Title;
    // Registered with the uninstall entry when not empty.
    ProductInfo Product;
};

// The choice of the finish page.
struct FinishChoices {
    bool LaunchItOption = false;  // "Launch Program"
    bool Reboot = false;          // "ReStart Windows" (LaunchItOption takes precedence)
    std::string LaunchIt;         // caption of LaunchIt: the full path of the program to start
    // How the programs of the script's launch list show their windows (a silent run hides
    // them); the ShowWindow value.
    uint16_t LaunchListShow = 5;
};

// The three status marks of the install page, which turn green as their steps begin.
enum class StatusMark {
    smInstallingFiles = 1,  // Image1, left of "Installing Files"
    smIconsAndFolders,      // Label1Mark, left of "Create Icons and Folders"
    smRegistryEntries,      // Label2Mark, left of "Process Registry Entires"
};

// The labels the runs write.
enum class PageLabel {
    plDest1 = 1,  // install page: the current plan entry
    plLabel1,     // install page: "Folders: " and the current program
    plLabel2,     // install page: the current step
    plRxLabel2,   // finish page: the current finish action
};

class InstallPage {
public:
    virtual ~InstallPage() = default;
    virtual void MarkGreen(StatusMark mark) = 0;
    virtual void SetLabel(PageLabel label, const std::string& text) = 0;
    virtual void SetProgressMax(int maximum) = 0;
    virtual void SetProgressPosition(int position) = 0;
    // Lets the pending window messages run (the page repaints).
    virtual void ProcessMessages() = 0;
    // An entry of the script that cannot be carried out sensibly (a shortcut without group
    // folder, an INI or registry entry with missing fields, an unknown registry root) is
    // passed over; the run goes on. The message says which entry and why.
    virtual void ReportSkipped(const std::string& message) = 0;
    // The run has stopped on an error (the message names the file, key or value). The page
    // shows it and lets the user close the wizard; the finish page is not shown and nothing
    // claims success.
    virtual void ReportFailure(const std::string& message) = 0;
    // Switches to the finish page. An exception it throws is ignored by the run.
    virtual void ShowFinishPage() = 0;
    // Closes the wizard (the end of the finish actions).
    virtual void Close() = 0;
};

// The install page's progress bar as the run moves it: one step per plan entry, shortcut
// entry and INI or registry entry.
class InstallProgress {
public:
    explicit InstallProgress(InstallPage& page) : page_(page) {}
    void Start(int maximum) {
        position_ = 0;
        page_.SetProgressMax(maximum);
        page_.SetProgressPosition(0);
    }
    void Step() { page_.SetProgressPosition(++position_); }
    int Position() const { return position_; }

private:
    InstallPage& page_;
    int position_ = 0;
};

}  // namespace tarnwick::install
