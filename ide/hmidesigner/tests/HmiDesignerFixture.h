#pragma once

#include <frames/tests/ModalAnswerer.h>
#include <project/ProjectMag.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

struct HmiElement;
class HmiManagerFrame;
class HmiScreenEditor;
class PLC_Project;

// An element of the given geometry for test screens.
HmiElement testElement(const QString &id, const QString &type, int x, int y, int w = 80, int h = 40, int z = 1);

// A project with one HMI-capable PLC whose HMI frame is the manager frame.
class HmiDesignerFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    HmiManagerFrame *frame() const;
    // Creates a screen through the frame and returns its id.
    QString addScreen(const QString &id, const QString &kind = QStringLiteral("page"));
    // An editor of the screen "Main" (640 x 400) holding the elements.
    HmiScreenEditor *editorWith(const QVector<HmiElement> &elements, const QString &kind = QStringLiteral("page"));

    QTemporaryDir temp;
    std::unique_ptr<ProjectMag> project;
    PLC_Project *plc = nullptr;
};
