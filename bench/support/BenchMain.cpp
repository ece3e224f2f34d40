// Entry point of every benchmark program: a Qt application object first, so
// benchmarks of event-loop, database and screen code have what they need.
// Screens draw offscreen unless a platform is named. The run ends in order
// (run_end) before the application object goes.
#include <QApplication>
#include <benchmark/benchmark.h>

#include "core/common/RunEnd.h"

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    run_end::finish();
    return 0;
}
