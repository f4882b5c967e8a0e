// The Windows backend's choice of presenter under Wine: KESTREL_PRESENT's
// values mean there what they mean on the SDL backend ("renderer" a GPU
// through Direct3D 9, "surface" the window's own pixels through GDI),
// unset or empty tries Direct3D 9 and then GDI, and any other value is
// refused by name, as on Linux.
#include "platform/win32/present_way.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct WayCase {
    const char* name;
    const wchar_t* value;  // null: unset
    bool accepted;
    PresentWay way;                     // when accepted
    std::vector<Presenter> presenters;  // tried for that way, in order
    const char* named;                  // in the reason, when refused
};

const WayCase WAY_CASES[] = {
    {"unset", nullptr, true, PresentWay::Automatic, {Presenter::DIRECT3D9, Presenter::GDI}, ""},
    {"empty", L"", true, PresentWay::Automatic, {Presenter::DIRECT3D9, Presenter::GDI}, ""},
    {"renderer", L"renderer", true, PresentWay::Renderer, {Presenter::DIRECT3D9}, ""},
    {"surface", L"surface", true, PresentWay::Surface, {Presenter::GDI}, ""},
    // Only the two words, exactly as the SDL backend takes them.
    {"capitals", L"Surface", false, PresentWay::Automatic, {}, "KESTREL_PRESENT is \"Surface\""},
    {"padded", L"renderer ", false, PresentWay::Automatic, {}, "KESTREL_PRESENT is \"renderer \""},
    {"presenter_name", L"gdi", false, PresentWay::Automatic, {}, "KESTREL_PRESENT is \"gdi\""},
    {"other", L"gpu", false, PresentWay::Automatic, {}, "KESTREL_PRESENT is \"gpu\""},
    {"not_ascii",
     L"\u00e9t\u00e9",
     false,
     PresentWay::Automatic,
     {},
     "KESTREL_PRESENT is \"\xc3\xa9t\xc3\xa9\""},
};

class PresentWayTest : public testing::TestWithParam<WayCase> {
protected:
    void TearDown() override { SetEnvironmentVariableW(L"KESTREL_PRESENT", nullptr); }
};

TEST_P(PresentWayTest, ChoosesThePresentersAskedForOrRefusesByName) {
    const WayCase& c = GetParam();
    ASSERT_TRUE(SetEnvironmentVariableW(L"KESTREL_PRESENT", c.value));
    // Another way to begin with, which must not pass for the answer.
    PresentWay way = c.way == PresentWay::Surface ? PresentWay::Renderer : PresentWay::Surface;
    std::string error;
    ASSERT_EQ(PresentWayAsked(&way, &error), c.accepted) << error;
    if (c.accepted) {
        EXPECT_EQ(way, c.way);
        EXPECT_EQ(PresentersFor(way, false), c.presenters);
        // Where Direct3D 9 would draw on the processor, GDI alone unless
        // Direct3D 9 was asked for.
        const std::vector<Presenter> inSoftware = c.way == PresentWay::Renderer
                                                      ? std::vector<Presenter>{Presenter::DIRECT3D9}
                                                      : std::vector<Presenter>{Presenter::GDI};
        EXPECT_EQ(PresentersFor(way, true), inSoftware);
        EXPECT_EQ(error, "");
    } else {
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        EXPECT_NE(error.find("\"renderer\", \"surface\" or unset"), std::string::npos) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(Values, PresentWayTest, testing::ValuesIn(WAY_CASES),
                         [](const testing::TestParamInfo<WayCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
