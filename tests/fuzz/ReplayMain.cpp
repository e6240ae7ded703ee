// Runs a fuzz target over saved inputs without libFuzzer, so the regression inputs and the seed
// corpus are checked by every build, gcc's included. Arguments are files or folders of files.
#include "fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

int main (int argc, char** argv)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i)
    {
        const fs::path path (argv[i]);
        if (fs::is_directory (path))
        {
            for (const auto& entry : fs::directory_iterator (path))
                if (entry.is_regular_file())
                    inputs.push_back (entry.path());
        }
        else if (fs::is_regular_file (path))
        {
            inputs.push_back (path);
        }
        else
        {
            std::fprintf (stderr, "replay: no such file or folder: %s\n", argv[i]);
            return 2;
        }
    }
    std::sort (inputs.begin(), inputs.end());

    LLVMFuzzerInitialize (&argc, &argv);
    for (const auto& path : inputs)
    {
        std::ifstream file (path, std::ios::binary);
        const std::vector<char> bytes { std::istreambuf_iterator<char> (file), std::istreambuf_iterator<char>() };
        std::printf ("replay: %s (%zu bytes)\n", path.c_str(), bytes.size());
        std::fflush (stdout);
        // A failed check aborts inside the target, which fails the test.
        LLVMFuzzerTestOneInput (reinterpret_cast<const std::uint8_t*> (bytes.data()), bytes.size());
    }
    std::printf ("replay: %zu inputs, no failure\n", inputs.size());
    return 0;
}
