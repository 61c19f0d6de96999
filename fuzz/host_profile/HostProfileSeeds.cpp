// Writes the seed corpus of the host profile fuzz target: INI files in the forms the
// program meets (scripts, uninstall logs), with quotes, comments, blanks, byte order marks.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_host_profile_seeds CORPUS_DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    const auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
    };
    write("script", "[Setup Screen]\r\nText Line 1 = \"Quoted App\" \r\nCenter Top Start=$7FFFFFFF\r\n; comment\r\n"
                    "[INI\\Registry]\r\nCount=2\r\nINIREG 0=A.INI,S,K,V\r\ninireg 0=second\r\n[S]\r\nk=v\r\n=x\r\n");
    write("log", "[Files]\nC:\\A\\*.*=\n[Folder]\rC:\\A\\B\\=\r[Name]\r\nTitle='Single'\r\n[Name]\r\nTitle=Again\r\n");
    write("marked", "\xEF\xBB\xBF[S]\r\nKey=Caf\xC3\xA9\r\n[ Files ]\r\n  Lone  \r\n[broken\r\nx=y]\r\n");
    std::string wide = "\xFF\xFE";
    for (char c : std::string("[S]\r\nWide=Value\r\n[Name]\r\nTitle=T\r\n")) wide += std::string{c, '\0'};
    write("utf16", wide);
    return 0;
}
