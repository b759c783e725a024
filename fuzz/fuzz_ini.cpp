// Vorna.ini: reading every kind of value, then writing one key in place.
#include "fuzz_support.h"
#include "files.h"
#include "inifile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = vorna::fuzz::Scratch("Vorna.ini", data, size);
    vorna::IniFile ini(file);
    (void)ini.ReadString("Vorna", "dbMessaggi", "xxx");
    (void)ini.ReadInteger("Font", "NFont", 0);
    (void)ini.ReadInteger("TipoFont1", "NStili", 0);
    (void)ini.ReadFloat("Fattori di Scala", "FattScalaX", 1.0);
    (void)ini.ReadString("TipoFont1", "DirStile1", "");
    try {
        ini.WriteString("Vorna", "dbMessaggi", "VORNA.DEU");
        ini.WriteFloat("Fattori di Scala", "FattScalaY", 0.98);
        vorna::IniFile again(file);
        if (again.ReadString("Vorna", "dbMessaggi", "") != "VORNA.DEU") __builtin_trap();
    } catch (const vorna::IoError&) {
    }
    return 0;
}
