// Writes the seed corpus of the plan fuzz target: the example application's plan, and
// lines with every folder token, both separators, folders, blanks and line ends.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_plan_seeds CORPUS_DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    const auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
    };
    std::ifstream example(std::filesystem::path(TARNWICK_EXAMPLE_APP) / "finstall.cfg", std::ios::binary);
    write("example-app", std::string(std::istreambuf_iterator<char>(example), {}));
    write("tokens",
          "Installation Directory,C:\\app\\a.exe\r\nProgram Files,Common,C:\\app\\b.dll\r\nWindows,Help,C:\\app\\c.hlp\n"
          "System\tC:\\app\\d.dll\rSystem32,C:\\app\\e.dll\r\nFonts,C:\\app\\f.ttf\r\nRoot,C:\\app\\\r\n"
          "\r\n   \r\nsetup.exe\r\nInstallation Directory,,,C:\\app\\g,h.txt\r\n");
    write("marked", "\xEF\xBB\xBFInstallation Directory,C:\\app\\a.exe\r\n<InstallDir>\\x\r\n<Windows>\\System\\y\r\n");
    return 0;
}
