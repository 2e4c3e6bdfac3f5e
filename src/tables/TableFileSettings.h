#pragma once
// The built-in values of the table file form: the check-byte constants of the
// frame and the pass phrase and vector of the key step. Files written by one
// build are read by a build with the same values, so they change only with a
// deliberate format break. The program reads them at run time through
// TableFileSettings(), which keeps these defaults unless start-up sets others.

#include <QString>
#include <array>
#include <cstdint>
#include <mutex>

namespace varnoti {

struct TTableFileSettings {
    // Frame of three check bytes r1 r2 r3 before the body and
    // r3 - CheckC, r2 + CheckB, r1 + CheckA (mod 256) after it.
    uint8_t CheckA = 0x5B;
    uint8_t CheckB = 0xC6;
    uint8_t CheckC = 0x2D;

    // Key step: a table's key text is enciphered with Twofish (CBC) under the
    // HAVAL digest of this phrase (as UTF-16LE), starting from this vector.
    QString PassPhrase = QStringLiteral("Varnoti/tables: salt on the ledger, ink in the margin 7Qe");
    std::array<uint8_t, 16> KeyStepVector = {
        0x3A, 0x91, 0x5E, 0xC7, 0x08, 0xD4, 0x6B, 0x22,
        0xF0, 0x17, 0xA9, 0x4C, 0x83, 0x6E, 0xB5, 0x1D,
    };
};

namespace detail {
inline std::mutex& TableFileSettingsMutex() {
    static std::mutex m;
    return m;
}
inline TTableFileSettings& TableFileSettingsStore() {
    static TTableFileSettings s;
    return s;
}
} // namespace detail

// The values in force (a copy, so readers on other threads stay consistent).
inline TTableFileSettings TableFileSettings() {
    std::lock_guard<std::mutex> lock(detail::TableFileSettingsMutex());
    return detail::TableFileSettingsStore();
}

// Replaces the values in force; meant for start-up, before any table is read.
inline void SetTableFileSettings(const TTableFileSettings& settings) {
    std::lock_guard<std::mutex> lock(detail::TableFileSettingsMutex());
    detail::TableFileSettingsStore() = settings;
}

} // namespace varnoti
