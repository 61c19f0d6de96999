// Writes the seed corpus of the host registry fuzz target: registry files as the backend
// writes them, with every value form it reads.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_host_registry_seeds CORPUS_DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    const auto write = [&](const std::string& name, const std::string& text) {
        // Binary mode keeps the CR LF line ends as written.
        std::ofstream(dir / name, std::ios::binary) << text;
    };
    write("seeded",
          "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\r\n"
          "\"ProgramFilesDir\"=\"C:\\\\Program Files\"\r\n\"CommonFilesDir\"=\"C:\\\\Program Files\\\\Common Files\"\r\n\r\n"
          "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall]\r\n\r\n"
          "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders]\r\n"
          "\"Desktop\"=\"C:\\\\WINDOWS\\\\Desktop\"\r\n");
    // Covers a default value (@), escaped quotes, a dword, hex(7) and hex(1) data, hex data
    // continued onto a second line, a key deletion and a classes-root key.
    write("values",
          "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Vendor]\r\n@=\"default\"\r\n\"Name\"=\"a \\\"b\\\" \\\\ c\"\r\n"
          "\"Count\"=dword:00000010\r\n\"Other\"=hex(7):41,00,00\r\n\"Ctl\"=hex(1):41,01,00\r\n"
          "\"Big\"=hex:01,02,\\\r\n  03\r\n\r\n[-HKEY_CURRENT_USER\\Software\\Gone]\r\n[HKEY_CLASSES_ROOT\\.txt]\r\n@=\"txtfile\"\r\n");
    // Malformed on purpose: LF-only line ends, a doubled separator in a key path, a non-hex dword,
    // an unterminated string, an unknown root and an empty value line.
    write("broken", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A\\\\B]\n\"x\"=dword:zz\n\"y\"=\"unterminated\n[HKEY_NOWHERE\\C]\n=\n");
    return 0;
}
