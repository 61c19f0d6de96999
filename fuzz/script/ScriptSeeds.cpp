// Writes the seed corpus of the script fuzz target: the example application's scripts, and
// small scripts that use each section, the number forms and the limits.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ScriptHarness.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_script_seeds CORPUS_DIR\n");
        return 2;
    }
    // TARNWICK_EXAMPLE_APP names the example application's folder; its install.cfg and
    // finstall.cfg become the first seed.
    const std::filesystem::path dir = argv[1], example = TARNWICK_EXAMPLE_APP;
    std::filesystem::create_directories(dir);
    const auto read = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Each seed is script, separator, plan, the layout RunScriptInput splits; an empty plan still
    // gives an empty finstall.cfg, because the separator is present.
    const auto write = [&](const std::string& name, const std::string& script, const std::string& plan) {
        std::ofstream(dir / name, std::ios::binary) << script << tarnwick::fuzz::kPlanSeparator << plan;
    };
    write("example-app", read(example / "install.cfg"), read(example / "finstall.cfg"));
    // Numbers at both ends of the 32-bit signed range in decimal, 0x and $ forms. Logo paths name
    // the scripts themselves, Main Directory is read from the registry, and Count lies far above
    // the two INIREG entries given, whose indexes skip 1.
    write("limits",
          "[Setup Screen]\r\nText Line 1 Font Height=-2147483648\r\nText Line 2 Font Size=0x7FFFFFFF\r\n"
          "Text Line 3 Font Pitch=$FFFFFFFF\r\nCenter Top=1\r\nCenter Top Start=2147483647\r\n"
          "Logo File=C:\\app\\finstall.cfg\r\nBitMap=C:\\install.cfg\r\nLogo Pos=Center\r\n"
          "Main Directory=HKEY_LOCAL_MACHINE,Software\\Microsoft\\Windows\\CurrentVersion,ProgramFilesDir,Fallback\r\n"
          "[INI\\Registry]\r\nCount=2147483647\r\nINIREG 0=A.INI,S,K,V\r\nINIREG 2=HKEY_CURRENT_USER\\X,Y,Z,W\r\n",
          "Installation Directory,C:\\app\\a.txt\r\n   \r\nWindows,Help,,C:\\app\\b\\\r\n\tSystem\tC:\\x\r\n");
    // A marked start, a [Desktop] line with eight fields, a comment line and the list sections;
    // the plan is one line with no line end.
    write("lists",
          "\xEF\xBB\xBF[Desktop]\r\nProg,<InstallDir>\\p.exe,X,X,X,C:\\app\\p.exe,G\\H,p.ico\r\n; comment\r\n"
          "[Launch Applications]\r\nC:\\app\\run.bat\r\nX\r\n[Autoexec.bat]\r\nSET A=B\r\n",
          "Root,C:\\r.txt");
    // Written without the separator, so this seed has no plan; after the two leading bytes, every
    // character is followed by a zero byte.
    std::string wide = "\xFF\xFE";
    for (char c : std::string("[Setup Screen]\r\nText Line 1=Wide\r\n[Desktop]\r\nA,B,X\r\n")) wide += std::string{c, '\0'};
    std::ofstream(dir / "utf16", std::ios::binary) << wide;
    return 0;
}
