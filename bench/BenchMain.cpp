#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

// The processor starts timers when prepared, so the benchmarks run inside an initialised JUCE.
int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
