// Find all for a common operand over a generated project of 200 ladder
// programs and 100 ST function blocks (about 50,000 lines of program).
// Target: under 1 s.
#include "QtBenchMain.h"

#include <frames/ProgramEditorFrame.h>
#include <ladder/Coil_Element.h>
#include <ladder/Contacts.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/ldeditsForm.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/SubsManager.h>
#include <search/FindDockWidget.h>
#include <search/FindInputForms.h>
#include <st/forms/StEditor.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The project and the find dock that the search runs on, generated once in the constructor. The
// editors must be registered before the first block is created, since the casts below rely on
// getting a ladder editor and a Structured Text editor.
struct GeneratedProject
{
    GeneratedProject()
    {
        registerLadderEditor();
        registerStEditor();
        project = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
        project->setFolder(box.path());
        PLC_Project *plc = project->addPlc(QStringLiteral("PLC1"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
        for (int p = 0; p < 200; ++p) {
            ProgramEditorFrame *frame =
                plc->getSubPrograms()->newBlock(QStringLiteral("SUB%1").arg(p), plc->getSubPrograms()->pathPrefix(), 0, QString());
            auto *ladder = dynamic_cast<ldeditsForm *>(frame->editor());
            ladder->insertNetworks(20, true);
            // The loop goes by the list's real size, so a network that was there before the
            // insertion is filled too. With 20 networks, M1 lands on n = 1, 8 and 15, which makes
            // 3 contacts per program.
            for (int n = 0; n < ladder->networkList().size(); ++n) {
                auto *contact = new LdCell(0, 0);
                contact->setOperands({QStringLiteral("M%1").arg(n % 7)});
                auto *coil = new CoilCell(1, 0);
                coil->setOperands({QStringLiteral("Y%1").arg(n)});
                ladder->networkList().at(n)->insertCell(contact);
                ladder->networkList().at(n)->insertCell(coil);
            }
        }
        QString text;
        // M1 is assigned on 50 of the 450 lines (line % 9 == 1) and read on 90 (line % 5 == 1), so
        // each block holds 140 uses. The numbers after M stay below 9, so no M10 can match as
        // well.
        for (int line = 0; line < 450; ++line)
            text += QStringLiteral("M%1 := M%2 AND D%3 > 10;\n").arg(line % 9).arg(line % 5).arg(line);
        for (int b = 0; b < 100; ++b) {
            ProgramEditorFrame *frame =
                plc->getFBs()->newBlock(QStringLiteral("FB%1").arg(b), plc->getFBs()->pathPrefix(), 1, QString());
            dynamic_cast<StEditor *>(frame->editor())->editForm()->setTextSilently(text);
        }
        dock = std::make_unique<FindDockWidget>(project.get());
        dock->rangeCombo()->setCurrentIndex(2);
        dock->findTextForm()->ui->lineEditSearch->setText(QStringLiteral("M1"));
        // A user searches a project that is open and idle: let the generation's
        // posted events (layouts, deferred deletes) run before the first search.
        QCoreApplication::sendPostedEvents();
        // The plain call before this one leaves out deferred deletes posted outside an event loop;
        // they have to be requested by type.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Members are destroyed from the last to the first: the dock goes before the project it was
    // given, and the folder is removed after both.
    QTemporaryDir box;
    std::unique_ptr<ProjectMag> project;
    std::unique_ptr<FindDockWidget> dock;
};

// Widgets need a running QApplication, so the project is made on request and not as a global built
// before main.
GeneratedProject &generated()
{
    return madeInsideTheApplication<GeneratedProject>();
}

void FindAllCommonOperand(benchmark::State &state)
{
    GeneratedProject &g = generated();
    for (auto _ : state) {
        g.dock->OnSearchAllText();
        benchmark::DoNotOptimize(g.dock->table()->rowCount());
    }
    // Row count of the last search; timings are comparable only while this number stays the same.
    state.counters["hits"] = g.dock->table()->rowCount();
}
BENCHMARK(FindAllCommonOperand)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
