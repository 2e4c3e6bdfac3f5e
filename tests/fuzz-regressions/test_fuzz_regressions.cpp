// Every file under tests/fuzz-regressions/<target>/ is an input that once
// crashed, hung or exhausted memory in the reader of that target. Each is fed
// through the target's entry point (fuzz/FuzzEntries.h), which accepts only
// the reader's documented refusal; under the sanitizers any fault fails the
// test case. The seeds our own writers make go through the same entries.
#include "FuzzEntries.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace varnoti::fuzz {
// Test names carry the target's name; gtest prints the parameter by it too.
void PrintTo(const TFuzzTarget& Target, std::ostream* Os) { *Os << Target.Name; }
} // namespace varnoti::fuzz

namespace varnoti::test {
namespace {

struct TRegressionInput {
    std::string Target;
    std::string File; // path inside the checkout
};

std::vector<TRegressionInput> RegressionInputs() {
    std::vector<TRegressionInput> out;
    const QDir root(InSourceDir(QStringLiteral("tests/fuzz-regressions")));
    for (const fuzz::TFuzzTarget& t : fuzz::FuzzTargets()) {
        const QDir dir(root.filePath(QLatin1String(t.Name)));
        for (const QFileInfo& f : dir.entryInfoList(QDir::Files, QDir::Name))
            out.push_back({t.Name, f.absoluteFilePath().toStdString()});
    }
    return out;
}

std::string CaseName(const ::testing::TestParamInfo<TRegressionInput>& Info) {
    std::string name = Info.param.Target + "_" + QFileInfo(QString::fromStdString(Info.param.File)).fileName().toStdString();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

class FuzzRegression : public ::testing::TestWithParam<TRegressionInput> {};

TEST_P(FuzzRegression, IsRefusedOrReadWithoutFault) {
    const TRegressionInput& in = GetParam();
    const fuzz::TFuzzEntry entry = fuzz::FindFuzzTarget(QString::fromStdString(in.Target));
    ASSERT_NE(entry, nullptr) << in.Target;
    QFile f(QString::fromStdString(in.File));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << in.File;
    const QByteArray bytes = f.readAll();
    // Any exception but the reader's own refusal escapes the entry and fails;
    // whether the input is accepted does not matter.
    EXPECT_NO_THROW((void)entry(bytes)) << in.File;
}

INSTANTIATE_TEST_SUITE_P(Found, FuzzRegression, ::testing::ValuesIn(RegressionInputs()), CaseName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FuzzRegression);

// The entries themselves: every target has seeds made by our writers, and
// its entry accepts them (so the entry really reaches the reader).
class FuzzSeeds : public ::testing::TestWithParam<fuzz::TFuzzTarget> {};

TEST_P(FuzzSeeds, OwnWritersMakeSeedsThatTheEntryReads) {
    const fuzz::TFuzzTarget& t = GetParam();
    const fuzz::TSeeds seeds = t.Seeds();
    ASSERT_FALSE(seeds.empty()) << t.Name;
    for (const auto& [name, bytes] : seeds) {
        EXPECT_FALSE(bytes.isEmpty()) << name.toStdString();
        bool accepted = false;
        EXPECT_NO_THROW(accepted = t.Entry(bytes)) << name.toStdString();
        EXPECT_TRUE(accepted) << t.Name << ": " << name.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzSeeds, ::testing::ValuesIn(fuzz::FuzzTargets()),
                         [](const ::testing::TestParamInfo<fuzz::TFuzzTarget>& Info) {
                             return std::string(Info.param.Name);
                         });

} // namespace
} // namespace varnoti::test
