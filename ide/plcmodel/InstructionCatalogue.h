#pragma once

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

class PLCFun;
class DeviceListXmlElement;

// The installation's instruction catalogue: three XML files of the device
// list folder that become the process-wide definition lists and device
// parameters of the data model. Read once per project, emptied with it.
class InstructionCatalogue
{
public:
    // Reads FUN_List.xml, Functionblock.xml and Function.xml from the folder,
    // then the English comments from englishFolder. Every file that cannot be
    // read, is not well-formed or lacks its element is named in the result;
    // the other files still load.
    [[nodiscard]] static QStringList load(const QString &folder, const QString &englishFolder);
    // Empties the definition lists, the device parameters and the search texts.
    static void clear();

    static void loadDeviceParams(const DeviceListXmlElement &documentElement);
    static void loadInstructionDefs(const DeviceListXmlElement &api, quint32 family);
    // Families in skipFamilies keep the texts they have.
    static void loadEnglishSearchTexts(const QString &englishFolder, quint32 skipFamilies = 0);

    // What the palette searches for a definition: its names, group and the
    // English and own comments and notes.
    static QString searchText(const PLCFun *definition);
};

using InstructionTexts = QHash<QString, QPair<QString, QString>>;  // name -> (comment, notes)

// The application folder's Devicelist/Eng or Devicelist/ENG, whichever holds
// FUN_List.xml first; Devicelist/Eng when neither does.
QString englishDeviceListDir(const QString &applicationFolder);
InstructionTexts readInstructionTexts(const QString &path, const QString &apiElement);
InstructionTexts instructionTexts(const DeviceListXmlElement &api);
void applyInstructionTexts(quint32 family, const InstructionTexts &texts);
void setInstructionSearchText(const PLCFun *definition, const QString &englishComment,
                              const QString &englishNotes);
