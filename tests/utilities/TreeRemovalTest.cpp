// Removal of folder trees, against a virtual Windows.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/Forwarding.h"
#include "platform/Platform.h"
#include "support/Junction.h"
#include "support/TestSupport.h"
#include "ui/Dialogs.h"
#include "utilities/TreeRemoval.h"

namespace tarnwick::utilities {
namespace {

class MPDelTreeTest : public test::VirtualWindowsTest {
protected:
    void SetUp() override {
        // ScriptedDialogs collects what is shown in History(). The raw pointer is taken before
        // ScopedDialogs takes ownership and stays valid while scope lives.
        auto scripted = std::make_unique<ui::ScriptedDialogs>();
        dialogs = scripted.get();
        scope = std::make_unique<ui::ScopedDialogs>(std::move(scripted));
        tree = windows.Scratch() + "Tree";
    }
    // Tests move the current folder, and RemoveTree may move it too. Setting it back to the
    // scratch folder keeps the next test from starting inside a removed folder.
    void TearDown() override { platform::Files().SetCurrentDirectory(windows.Scratch()); }

    // Tree\a.txt, Tree\sub1\b.txt, Tree\sub1\deep\c.txt, Tree\sub2\d.txt
    void MakeTree() {
        windows.CreateDirectories(tree + "\\sub1\\deep");
        windows.CreateDirectories(tree + "\\sub2");
        for (const char* name : {"\\a.txt", "\\sub1\\b.txt", "\\sub1\\deep\\c.txt", "\\sub2\\d.txt"})
            windows.WriteFileBytes(tree + name, name);
    }
    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        // Only the text of each dialog is compared.
        for (const auto& shown : dialogs->History()) texts.push_back(shown.Text);
        return texts;
    }

    ui::ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<ui::ScopedDialogs> scope;
    std::string tree;
};

TEST_F(MPDelTreeTest, RemovesTheTreeAndStripsTheBackslash) {
    MakeTree();
    TMPDelTree del;
    // Defaults: Path is "<..>" and Verbose is off.
    EXPECT_EQ(del.Path, "<..>");
    EXPECT_FALSE(del.Verbose);
    del.Verbose = true;
    del.Path = tree + "\\";
    EXPECT_TRUE(del.RemoveTree());
    // RemoveTree writes the path back without its trailing backslash.
    EXPECT_EQ(del.Path, tree);
    EXPECT_FALSE(windows.Exists(tree));
    // The parent folder stays, and a verbose run that succeeds shows nothing.
    EXPECT_TRUE(windows.Exists(windows.Scratch()));
    EXPECT_TRUE(Shown().empty());
}

TEST_F(MPDelTreeTest, FilesOfEveryAttributeAndReadOnlyFoldersGo) {
    MakeTree();
    const std::pair<const char*, uint32_t> marked[] = {
        {"\\a.txt", platform::faReadOnly},
        {"\\sub1\\b.txt", platform::faHidden | platform::faReadOnly},
        {"\\sub1\\deep\\c.txt", platform::faSysFile | platform::faHidden},
        {"\\sub1", platform::faReadOnly | platform::faDirectory},
        {"\\sub2", platform::faHidden | platform::faDirectory},
    };
    // Read-only, hidden and system files and read-only or hidden folders must all go.
    for (const auto& [name, attributes] : marked) ASSERT_TRUE(platform::Files().SetAttributes(tree + name, attributes));
    TMPDelTree del;
    del.Path = tree;
    EXPECT_TRUE(del.RemoveTree());
    EXPECT_FALSE(windows.Exists(tree));
}

TEST_F(MPDelTreeTest, MissingFolderIsSuccessAndNamedWhenVerbose) {
    TMPDelTree del;
    // Path still holds "<..>", which is no folder, so the result is success without a message.
    EXPECT_TRUE(del.RemoveTree());
    EXPECT_TRUE(Shown().empty()) << "silent unless verbose";
    del.Verbose = true;
    EXPECT_TRUE(del.RemoveTree());
    del.Path = "";
    EXPECT_TRUE(del.RemoveTree());
    del.Path = windows.Scratch() + "a.txt";  // a file is no folder
    windows.WriteFileBytes(del.Path, "x");
    // A plain file counts as a missing folder: the result is success and the file stays.
    EXPECT_TRUE(del.RemoveTree());
    EXPECT_TRUE(windows.Exists(del.Path));
    // Each message quotes Path as set, so the empty path leaves two spaces.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"The directory <..> doesn't exist", "The directory  doesn't exist",
                                                 "The directory " + windows.Scratch() + "a.txt doesn't exist"}));
}

TEST_F(MPDelTreeTest, EmptyFolderIsRemoved) {
    windows.CreateDirectories(tree);
    TMPDelTree del;
    del.Path = tree;
    EXPECT_TRUE(del.RemoveTree());
    EXPECT_FALSE(windows.Exists(tree));
}

TEST_F(MPDelTreeTest, CancelStopsEverything) {
    MakeTree();
    TMPDelTree del;
    del.Verbose = true;
    del.Path = tree;
    std::vector<std::string> offered;
    // Called with each file before it is deleted. Setting cancel stops the run, so the second file
    // offered survives.
    del.OnProcessFile = [&](TMPDelTree& sender, const std::string& fileName, const platform::SearchRec& rec,
                            bool& cancel) {
        EXPECT_EQ(&sender, &del);
        // fileName is the full path, and rec.Name is its last part.
        EXPECT_EQ(fileName.substr(fileName.rfind('\\') + 1), rec.Name);
        offered.push_back(fileName);
        cancel = offered.size() == 2;
    };
    EXPECT_FALSE(del.RemoveTree());
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_FALSE(windows.Exists(offered[0]));
    EXPECT_TRUE(windows.Exists(offered[1]));
    int left = 0;
    for (const char* name : {"\\a.txt", "\\sub1\\b.txt", "\\sub1\\deep\\c.txt", "\\sub2\\d.txt"})
        left += windows.Exists(tree + name);
    // Four files minus the one deleted before the cancel.
    EXPECT_EQ(left, 3);
    EXPECT_TRUE(windows.Exists(tree + "\\sub1") && windows.Exists(tree + "\\sub2"));
    // The cancelled run shows this one message and no other.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"DelTree aborted by user !"}));
}

TEST_F(MPDelTreeTest, FileInUseLeavesItsFolderAndTheTopOnly) {
    MakeTree();
    windows.WriteFileBytes(tree + "\\sub1\\held.txt", "x");
    // The open read handle keeps this file from being deleted.
    auto held = platform::Files().Open(tree + "\\sub1\\held.txt", platform::OpenMode::Read);
    ASSERT_TRUE(held);
    TMPDelTree del;
    del.Verbose = true;
    del.Path = tree;
    EXPECT_FALSE(del.RemoveTree());
    held.reset();

    EXPECT_TRUE(windows.Exists(tree + "\\sub1\\held.txt"));
    // The run goes on past the failure: sub2 and a.txt are gone, while sub1 and the top folder
    // stay because they are not empty.
    EXPECT_FALSE(windows.Exists(tree + "\\sub2"));
    EXPECT_FALSE(windows.Exists(tree + "\\a.txt"));
    EXPECT_TRUE(windows.Exists(tree));
    // Further failures (sub1, the top folder) are not shown: only the first.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Cannot delete file " + tree + "\\sub1\\held.txt"}));

    dialogs = nullptr;
    del.Verbose = false;
    EXPECT_TRUE(del.RemoveTree()) << "a second run removes the rest";
    EXPECT_FALSE(windows.Exists(tree));
}

TEST_F(MPDelTreeTest, CurrentFolderDoesNotHoldTheTree) {
    // "" puts the current folder at the top of the tree, and the other entry puts it deep inside.
    for (const char* inside : {"", "\\sub1\\deep"}) {
        MakeTree();
        ASSERT_TRUE(platform::Files().SetCurrentDirectory(tree + inside));
        TMPDelTree del;
        del.Path = tree;
        EXPECT_TRUE(del.RemoveTree()) << inside;
        EXPECT_FALSE(windows.Exists(tree)) << inside;
        // RemoveTree moves the current folder out to the tree's parent, the scratch folder.
        // GetCurrentDirectory returns it without a trailing backslash, hence the one added here.
        EXPECT_EQ(platform::Files().GetCurrentDirectory() + "\\", windows.Scratch()) << inside;
    }
}

TEST_F(MPDelTreeTest, CurrentFolderOutsideMovesToItsParent) {
    MakeTree();
    windows.CreateDirectories(windows.Scratch() + "Other\\Here");
    ASSERT_TRUE(platform::Files().SetCurrentDirectory(windows.Scratch() + "Other\\Here"));
    TMPDelTree del;
    del.Path = "..\\Tree";  // relative to the parent the run moves to first
    EXPECT_TRUE(del.RemoveTree());
    // The current folder was outside the tree, yet it still moves up one level, to Other.
    EXPECT_EQ(platform::Files().GetCurrentDirectory(), windows.Scratch() + "Other");
    EXPECT_FALSE(windows.Exists(tree));
}

// A junction inside the tree (as Windows makes one, through a seam) goes as the link:
// what it leads to stays whole.
TEST_F(MPDelTreeTest, AJunctionInTheTreeGoesAsTheLink) {
    MakeTree();
    const std::string outside = windows.Scratch() + "Outside";
    windows.CreateDirectories(outside + "\\inner");
    windows.WriteFileBytes(outside + "\\kept.txt", "kept");
    windows.WriteFileBytes(outside + "\\inner\\deep.txt", "kept");
    {
        // Makes sub1\junction a junction that leads to Outside.
        test::ScopedJunction junction(tree + "\\sub1\\junction", outside);
        TMPDelTree remover;
        remover.Path = tree;
        EXPECT_TRUE(remover.RemoveTree());
        // The link itself goes with the tree.
        EXPECT_FALSE(junction.Files().Present());
    }
    EXPECT_FALSE(windows.Exists(tree));
    EXPECT_EQ(windows.ReadFileText(outside + "\\kept.txt"), "kept");
    EXPECT_EQ(windows.ReadFileText(outside + "\\inner\\deep.txt"), "kept");
}

#ifndef _WIN32
// A link or junction inside the tree goes as the link: what it points at stays whole.
TEST_F(MPDelTreeTest, LinksInTheTreeGoAsLinks) {
    MakeTree();
    const std::string outside = windows.Scratch() + "Outside\\";
    windows.CreateDirectories(outside + "inner");
    windows.WriteFileBytes(outside + "kept.txt", "kept");
    windows.WriteFileBytes(outside + "inner\\deep.txt", "kept");
    // Makes a folder symlink and a file symlink on the host, below the tree, pointing out of it.
    std::filesystem::create_directory_symlink(platform::HostPathOf(outside), platform::HostPathOf(tree + "\\sub1\\junction"));
    std::filesystem::create_symlink(platform::HostPathOf(outside + "kept.txt"), platform::HostPathOf(tree + "\\link.txt"));
    TMPDelTree remover;
    remover.Path = tree;
    EXPECT_TRUE(remover.RemoveTree());
    EXPECT_FALSE(windows.Exists(tree));
    EXPECT_EQ(windows.ReadFileText(outside + "kept.txt"), "kept");
    EXPECT_EQ(windows.ReadFileText(outside + "inner\\deep.txt"), "kept");
}
#endif

TEST(DriveRootTest, RootsAreRecognised) {
    test::VirtualWindows windows;
    // Each spelling names a drive or share root: with or without a backslash, with a doubled
    // backslash, the bare backslash, and "." or ".." resolving to the root.
    for (const char* root : {"C:\\", "C:", "c:\\\\", "\\", "C:\\.", "C:\\Scratch\\..", "\\\\server\\share\\"})
        EXPECT_TRUE(IsDriveRoot(root)) << root;
    // Folders below a root are not roots.
    for (const std::string& folder : {windows.Scratch(), windows.Scratch() + "sub", std::string("C:\\x")})
        EXPECT_FALSE(IsDriveRoot(folder)) << folder;
}

// A file system that expands share paths as Windows does (the virtual Windows has no
// shares, and Wine's answer depends on its network setup) and reports each as a folder.
class SharesFileSystem : public platform::ForwardingFileSystem {
public:
    using platform::ForwardingFileSystem::ForwardingFileSystem;
    // Looks the path up in kFull, and any other path goes to the wrapped file system.
    std::string GetFullPathName(const std::string& path) override {
        const auto it = kFull.find(path);
        return it != kFull.end() ? it->second : inner().GetFullPathName(path);
    }
    uint32_t GetAttributes(const std::string& path) override {
        // Any path starting with two backslashes is reported as a folder, so RemoveTree finds the
        // share path present and reaches the root check.
        return path.rfind("\\\\", 0) == 0 ? platform::faDirectory : inner().GetAttributes(path);
    }
    // Maps each share path to its full form; dir\.. expands to the share root.
    inline static const std::map<std::string, std::string> kFull = {
        {"\\\\server\\share\\", "\\\\server\\share\\"},
        {"\\\\server\\share", "\\\\server\\share"},
        {"\\\\server\\share\\dir\\..", "\\\\server\\share"},
        {"\\\\server\\share\\dir", "\\\\server\\share\\dir"},
    };
};

// The root of a share is refused by its own rule, also where the platform expands the path.
TEST_F(MPDelTreeTest, ShareRootIsRefusedWhereThePlatformExpandsIt) {
    using SharesBackend = platform::FileSystemWrapperBackend<SharesFileSystem>;
    // Wraps the current backend for this test only.
    platform::ScopedBackend shares(std::make_unique<SharesBackend>(platform::Current()));
    EXPECT_TRUE(IsDriveRoot("\\\\server\\share\\"));
    EXPECT_TRUE(IsDriveRoot("\\\\server\\share"));
    EXPECT_TRUE(IsDriveRoot("\\\\server\\share\\dir\\.."));
    EXPECT_FALSE(IsDriveRoot("\\\\server\\share\\dir"));
    TMPDelTree del;
    del.Verbose = true;
    del.Path = "\\\\server\\share\\dir\\..";
    // dir\.. expands to the share root and is refused, and the message quotes Path unexpanded.
    EXPECT_FALSE(del.RemoveTree());
    EXPECT_EQ(Shown(), std::vector<std::string>{"Cannot delete directory \\\\server\\share\\dir\\.."});
}

#ifndef _WIN32
// Only against the virtual Windows: a fault here would empty the drive.
TEST_F(MPDelTreeTest, DriveRootIsNeverRemoved) {
    MakeTree();
    // Each root is refused, the tree's files under C: stay, and C:\WINDOWS stays.
    for (const char* root : {"C:\\", "C:", "c:\\\\", "\\\\"}) {
        TMPDelTree del;
        del.Verbose = true;
        del.Path = root;
        EXPECT_FALSE(del.RemoveTree()) << root;
        EXPECT_TRUE(windows.Exists(tree + "\\sub1\\deep\\c.txt")) << root;
        EXPECT_TRUE(windows.Exists("C:\\WINDOWS")) << root;
    }
    // Messages show Path after one trailing backslash is stripped: "C:\" becomes "C:", "c:\\"
    // becomes "c:\", and "\\" becomes "\".
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Cannot delete directory C:", "Cannot delete directory C:",
                                                 "Cannot delete directory c:\\", "Cannot delete directory \\"}));
}
#endif

}  // namespace
}  // namespace tarnwick::utilities
