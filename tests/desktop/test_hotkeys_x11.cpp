// Hot keys without a way to grab keys, and the key-code to keysym table of
// the X11 registrar.

#include "desktop/HotKeys.h"

#include <gtest/gtest.h>

using namespace varnoti;

TEST(HotKeyKeySyms, LettersDigitsAndLogoKeys) {
    const struct {
        int Key;
        uint32_t Sym;
    } cases[] = {
        {'S', 0x73}, {'A', 0x61}, {'Z', 0x7a}, {'0', 0x30}, {'9', 0x39},
        {91, 0xffeb}, {92, 0xffec}, {93, 0xff67},
        {0, 0}, {'a', 0}, {64, 0}, {94, 0}, {-1, 0}, {1000, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(KeyCodeToKeySym(c.Key), c.Sym) << c.Key;
}

TEST(HotKeyRegistrarChoice, OffscreenHasNoGlobalKeys) {
    // The tests run on the offscreen platform: no X11 connection to grab on.
    THotKeySource source;
    auto reg = CreateHotKeyRegistrar(&source);
    ASSERT_NE(reg, nullptr);
    EXPECT_FALSE(reg->Available());
    EXPECT_EQ(reg->FindOrAddAtom(QStringLiteral("Quorval_HK_5")), 0u);
    EXPECT_FALSE(reg->RegisterHotKey(1, hkCtrl | hkShift, 'S'));
    reg->UnregisterHotKey(1); // harmless
}

TEST(HotKeyRegistrarChoice, WithoutSourceTheNullRegistrar) {
    auto reg = CreateHotKeyRegistrar(nullptr);
    EXPECT_FALSE(reg->Available());
}
