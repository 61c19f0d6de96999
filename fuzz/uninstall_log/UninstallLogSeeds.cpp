// Writes the seed corpus of the uninstall log fuzz target: logs as the install run writes
// them, and logs that name what an uninstall must spare.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_uninstall_log_seeds CORPUS_DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    const auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
    };
    // A log shaped like the folders the harness creates: the application's files, a file in the
    // Windows folder, a Start menu entry, two folders and two registry keys, with the title
    // section last.
    write("installed",
          "[Files]\r\nC:\\Program Files\\Fuzz App\\*.*=\r\nC:\\Program Files\\Fuzz App\\Sub\\*.*=\r\n"
          "C:\\WINDOWS\\keep.ini=\r\nC:\\WINDOWS\\Start Menu\\Programs\\Fuzz\\Fuzz.lnk=\r\n"
          "[Folder]\r\nC:\\Program Files\\Fuzz App\\Sub\\=\r\nC:\\WINDOWS\\Start Menu\\Programs\\Fuzz=\r\n"
          "[Registry]\r\nHKEY_LOCAL_MACHINE\\Software\\Fuzz\\Settings=\r\nHKEY_CURRENT_USER\\Software\\Fuzz=\r\n"
          "[Name]\r\nTitle=Fuzz App 1.0\r\n");
    // Names the drive, the Windows and Program Files folders, a shell folder, and relative and
    // dotted paths that climb out of the installation directory. It also names top registry keys
    // and gives a title made only of climbing steps. The harness aborts if a protected folder is
    // gone afterwards.
    write("protected",
          "[Files]\r\nC:\\*.*=\r\nC:\\WINDOWS\\*.*=\r\nC:\\Program Files\\*.*=\r\n..\\..\\*.*=\r\n"
          "[Folder]\r\nC:\\=\r\nC:\\WINDOWS\\=\r\nC:\\WINDOWS\\Desktop\\=\r\nC:\\Program Files\\Common Files=\r\n"
          "C:\\Program Files\\Fuzz App\\..\\..\\=\r\nC:\\WINDOWS\\System\\.\\=\r\n"
          "[Registry]\r\nHKEY_LOCAL_MACHINE\\Software=\r\nHKEY_CURRENT_USER\\=\r\n"
          "[Name]\r\nTitle=..\\..\\..\r\n");
    // A marked start and a title in quotes.
    write("marked", "\xEF\xBB\xBF[Files]\r\nC:\\Program Files\\Fuzz App\\app.exe=\r\n[Name]\r\nTitle=\"Quoted\"\r\n");
    return 0;
}
