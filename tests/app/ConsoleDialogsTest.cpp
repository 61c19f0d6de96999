// The dialogs of the command-line programs: asked on the console when someone can answer,
// answered like an absent user otherwise, the last question kept on one line.
#include <gtest/gtest.h>

#include <sstream>

#include "ui/ConsoleDialogs.h"

namespace tarnwick::ui {
namespace {

// Each case types lines into the dialog: a button's letter or word in any case chooses it ("o" and
// "OK" both give Ok), a line that fits no button is asked again ("maybe" then "c" gives Cancel),
// and input that ends first gives an absent user's answer: Cancel, No, or Ok when Ok is the only
// button.
TEST(ConsoleDialogs, AnswersTypedOnTheConsole) {
    const struct {
        const char* typed;
        MsgButtons buttons;
        ModalResult result;
    } cases[] = {
        {"o\n", MsgButtons::OkCancel, ModalResult::Ok},
        {"OK\n", MsgButtons::OkCancel, ModalResult::Ok},
        {"maybe\nc\n", MsgButtons::OkCancel, ModalResult::Cancel},
        {"", MsgButtons::OkCancel, ModalResult::Cancel},
        {"a\n", MsgButtons::YesNoAll, ModalResult::All},
        {"Yes\n", MsgButtons::YesNo, ModalResult::Yes},
        {"", MsgButtons::YesNo, ModalResult::No},
        {"", MsgButtons::Ok, ModalResult::Ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        std::ostringstream out;
        std::istringstream in(c.typed);
        ConsoleDialogs dialogs(&out, &in);
        EXPECT_EQ(dialogs.MessageDlg("Unable to locate \"disk.002\"\n\rtry again", MsgType::Error, c.buttons),
                  c.result);
        // rfind at position 0 checks that the output begins with the question, its "\n\r" turned
        // into one blank so it stays on one line.
        EXPECT_EQ(out.str().rfind("Unable to locate \"disk.002\" try again\n", 0), 0u) << out.str();
    }
}

TEST(ConsoleDialogs, NobodyToAskAnswersLikeAnAbsentUser) {
    std::ostringstream out;
    ConsoleDialogs dialogs(&out, nullptr);
    int cleared = 0;
    // BeforeOutput runs before each printed line: two questions and one message make the three
    // counted below.
    dialogs.BeforeOutput = [&] { ++cleared; };
    EXPECT_EQ(dialogs.MessageDlg("Retry?", MsgType::Error, MsgButtons::OkCancel), ModalResult::Cancel);
    EXPECT_EQ(dialogs.MessageDlg("Replace?", MsgType::Confirmation, MsgButtons::YesNoAll), ModalResult::No);
    EXPECT_EQ(dialogs.LastQuestion(), "Replace?");
    std::string value = "a:\\";
    // With no input stream, InputQuery returns false and leaves the value as it was.
    EXPECT_FALSE(dialogs.InputQuery("Mount Segment #2", "Directory Path:", value));
    EXPECT_EQ(value, "a:\\");
    EXPECT_EQ(dialogs.LastQuestion(), "Mount Segment #2: Directory Path:");
    dialogs.ShowMessage("Error Expanding Files!!");
    EXPECT_EQ(out.str(), "Retry?\nReplace?\nError Expanding Files!!\n");
    EXPECT_EQ(cleared, 3);

    // With neither stream nothing is printed, yet LastQuestion still keeps the one-line text.
    ConsoleDialogs silent(nullptr, nullptr);
    EXPECT_EQ(silent.MessageDlg("Unable to locate\n\rdisk.002", MsgType::Error, MsgButtons::OkCancel),
              ModalResult::Cancel);
    EXPECT_EQ(silent.LastQuestion(), "Unable to locate disk.002");
}

TEST(ConsoleDialogs, EveryKindOfLineBreakBecomesOneBlank) {
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {"one\n\rtwo", "one two"},
        {"one\r\ntwo", "one two"},
        {"one\rtwo", "one two"},
        {"one\ntwo\n", "one two "},
        {"plain", "plain"},
    };
    // A "\n\r" or "\r\n" pair, a lone "\r" and a lone "\n" each become one blank, so a trailing
    // break leaves a trailing blank.
    for (const auto& c : cases) EXPECT_EQ(OneLine(c.text), c.line) << c.text;
}

TEST(ConsoleDialogs, InputBoxKeepsReplacesOrCancels) {
    const struct {
        const char* typed;
        bool ok;
        const char* value;
    } cases[] = {
        {"\n", true, "a:\\"},
        {"D:\\disks\n", true, "D:\\disks"},
        {".\n", false, "a:\\"},
        {"", false, "a:\\"},
    };
    // An empty line keeps the value and a typed path replaces it; "." and the end of input both
    // cancel, leaving "a:\\".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        std::ostringstream out;
        std::istringstream in(c.typed);
        ConsoleDialogs dialogs(&out, &in);
        std::string value = "a:\\";
        EXPECT_EQ(dialogs.InputQuery("Mount Segment #2", "Directory Path:", value), c.ok);
        EXPECT_EQ(value, c.value);
    }
}

}  // namespace
}  // namespace tarnwick::ui
