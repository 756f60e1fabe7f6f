#include <gtest/gtest.h>

#include "foundation/MenuHelpers.h"

#include <cmath>
#include <string>

#include "foundation/SmallUtilities.h"

TEST(SmallUtilities, IgnoreLists) {
    Ignorelistrec list;
    Ignorelisteaufbauen(Str255("  "), list);
    EXPECT_EQ(list.anz, 0);
    Ignorelisteaufbauen(Str255("tmp  .DS_Store caf\x8E abcdefghijklmnopqrst"), list);
    ASSERT_EQ(list.anz, 4);
    EXPECT_EQ(list.wort[0], "TMP");
    EXPECT_EQ(list.wort[1], ".DS_STORE");
    EXPECT_EQ(list.wort[2], "CAFE");
    EXPECT_EQ(list.wort[3], "ABCDEFGHIJKLMNO");
    std::string many;
    for (int i = 0; i < 130; ++i) many += "a ";
    const Ignorelistrec vorher = G_ignorelistrec;
    Ignorelistgenerieren(Str255(many));
    EXPECT_EQ(G_ignorelistrec.anz, 128);
    G_ignorelistrec = vorher;  // later folder readings skip nothing of this
}

TEST(SmallUtilities, ArcTangentPagesAndAnimationKinds) {
    EXPECT_NEAR(Arctan2(1, -1), 3 * M_PI / 4, 1e-8);
    EXPECT_NEAR(Arctan2(-1, 0), 4.712388981, 1e-12);
    EXPECT_EQ(Arctan2(0, 0), 0.0);
    EXPECT_NEAR(Arctan2(-1, 2), 2 * M_PI - std::atan(0.5), 1e-8);

    Seitenzaehlerrec state;
    EXPECT_EQ(SeitenNummerHolen(5, 1, &state), 0);
    EXPECT_EQ(SeitenNummerHolen(5, 1, &state), 1);
    EXPECT_EQ(SeitenNummerHolen(5, 1, &state), 2);
    EXPECT_EQ(SeitenNummerHolen(5, 0, &state), 3);
    EXPECT_EQ(SeitenNummerHolen(5, 1, &state), 0);
    EXPECT_EQ(SeitenNummerHolen(1, 1, &state), 0);
    EXPECT_EQ(SeitenNummerHolen(5, 1, nullptr), 0);

    EXPECT_TRUE(Filmworkslikegif(FourCC("GIFf")));
    EXPECT_FALSE(Filmworkslikegif(FourCC("FLI ")));
    EXPECT_TRUE(Filmsupportfwdbackwd(FourCC("FLI ")));
    EXPECT_FALSE(Filmsupportfwdbackwd(FourCC("    ")));
}

TEST(SmallUtilities, SpeedsAndDates) {
    std::string text;
    for (int i = 1; i <= 40; ++i) text += std::to_string(i) + ".5 ";
    Speedlistrec speeds;
    Googleearthspeedarrerzeugen(Str255(text), speeds);
    EXPECT_EQ(speeds.anz, 32);
    EXPECT_EQ(speeds.speed[31], 32.5);
    MenuRef menu = nullptr;
    speeds.speed[0] = 0.126;
    Googleearthspeedmenuerzeugen(speeds, menu);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(CountMenuItems(menu), 32);
    Str255 item;
    GetMenuItemText(menu, 1, item);
    EXPECT_EQ(item, "0.13");
    GetMenuItemText(menu, 32, item);
    EXPECT_EQ(item, "32.50");
    Pvdisposemenu(menu);
    EXPECT_EQ(menu, nullptr);

    // 1 January 2001 13:05:09 on the local clock.
    const UInt32 seconds = 3061199109u;
    Str255 time, timeWithSeconds, date;
    Prvtimestring(seconds, false, time);
    Prvtimestring(seconds, true, timeWithSeconds);
    EXPECT_EQ(time, "13:05");
    EXPECT_EQ(timeWithSeconds, "13:05:09");
    Prvlongdatestring(seconds, 1, date);
    EXPECT_NE(date.str().find("2001"), std::string::npos) << date.str();
}
