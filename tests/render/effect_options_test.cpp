// quarvel-render's effect options, parsed: each option switches exactly the
// one effect it names, from tarv's start switches, and they combine.
#include "render_options.h"

#include "tarv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct EffectOption {
    const char *name;
    std::vector<const char *> args;
    unsigned effects; // the switches afterwards
};

const EffectOption kEffectOptions[] = {
    {"None", {}, TARV_CONTRACTION | TARV_LIGHT_DELAY | TARV_DOPPLER},
    {"NoContraction", {"--no-contraction"}, TARV_LIGHT_DELAY | TARV_DOPPLER},
    {"NoLightDelay", {"--no-light-delay"}, TARV_CONTRACTION | TARV_DOPPLER},
    {"NoDoppler", {"--no-doppler"}, TARV_CONTRACTION | TARV_LIGHT_DELAY},
    {"ExactDoppler", {"--exact-doppler"}, TARV_CONTRACTION | TARV_LIGHT_DELAY | TARV_DOPPLER | TARV_EXACT_DOPPLER},
    {"Searchlight", {"--searchlight"}, TARV_CONTRACTION | TARV_LIGHT_DELAY | TARV_DOPPLER | TARV_SEARCHLIGHT},
    {"AllOffButSearchlight", {"--no-contraction", "--no-light-delay", "--no-doppler", "--searchlight"},
     TARV_SEARCHLIGHT},
    {"Twice", {"--no-doppler", "--no-doppler"}, TARV_CONTRACTION | TARV_LIGHT_DELAY},
};

class RenderEffectOption : public testing::TestWithParam<EffectOption> {};

TEST_P(RenderEffectOption, SwitchesExactlyTheEffectsItNames)
{
    std::vector<std::string> words = {"quarvel-render"};
    for (const char *a : GetParam().args) words.push_back(a);
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    RenderOptions opts;
    std::string error;
    ASSERT_EQ(parseRenderOptions(int(words.size()), argv.data(), opts, error), ParseResult::Ok) << error;
    EXPECT_EQ(opts.effects, GetParam().effects);
}

INSTANTIATE_TEST_SUITE_P(Table, RenderEffectOption, testing::ValuesIn(kEffectOptions),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RenderEffectOption, AnOptionThatIsNoSwitchIsRefused)
{
    std::string words[] = {"quarvel-render", "--no-searchlight"};
    char *argv[] = {words[0].data(), words[1].data(), nullptr};
    RenderOptions opts;
    std::string error;
    EXPECT_EQ(parseRenderOptions(2, argv, opts, error), ParseResult::Error);
    EXPECT_EQ(error, "unknown option --no-searchlight");
}

} // namespace
