// The main of a test program that holds several tests/test_*.cpp (the
// Windows build links them into one: each program links the static core and
// libstdc++, which costs the cross linker seconds). With --file=NAME it runs
// only the tests written in NAME.cpp, so ctest still reports each file as a
// test of its own; a NAME with no test in the program fails, so a file left
// out of the program cannot pass unseen. Without --file it runs every test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// "C:/src/tests/test_mixer.cpp" -> "test_mixer"
std::string fileStem(const char* path) {
    std::string s = path ? path : "";
    size_t slash = s.find_last_of("/\\");
    if (slash != std::string::npos) s.erase(0, slash + 1);
    size_t dot = s.rfind('.');
    if (dot != std::string::npos) s.erase(dot);
    return s;
}

// The filter naming every test defined in the file NAME.cpp ("" if none).
std::string filterForFile(const std::string& name) {
    std::string filter;
    const testing::UnitTest& all = *testing::UnitTest::GetInstance();
    for (int s = 0; s < all.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *all.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& test = *suite.GetTestInfo(t);
            if (fileStem(test.file()) != name) continue;
            filter += filter.empty() ? "" : ":";
            filter += std::string(suite.name()) + "." + test.name();
        }
    }
    return filter;
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const char* prefix = "--file=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) != 0) continue;
        std::string name = argv[i] + std::strlen(prefix);
        std::string filter = filterForFile(name);
        if (filter.empty()) {
            std::fprintf(stderr, "no test of %s.cpp in this program\n", name.c_str());
            return 1;
        }
        GTEST_FLAG_SET(filter, filter);
    }
    return RUN_ALL_TESTS();
}
