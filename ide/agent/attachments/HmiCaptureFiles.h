#pragma once

#include <QImage>
#include <QString>

// The PNG files of the HMI screens the assistant renders for one chat
// session: a folder of their own under the user's private capture folder
// (owner only), made on the first capture and removed with the session.
class HmiCaptureFolder
{
public:
    HmiCaptureFolder() = default;
    ~HmiCaptureFolder();
    HmiCaptureFolder(const HmiCaptureFolder &) = delete;
    HmiCaptureFolder &operator=(const HmiCaptureFolder &) = delete;

    // "hmi_captures" in the per-user data folder.
    static QString baseFolder();
    // Made when missing; empty when it cannot be made.
    QString path();
    bool exists() const { return !m_path.isEmpty(); }

private:
    QString m_path;
};

// The reference of the image saved as "<stem>-<uuid>.png" (stem "hmi-capture" when blank): "capture:" and
// the file's name, so that the model is never told where the user's home lies; empty for a null image or a
// failed save.
QString saveHmiCapture(const QImage &image, const QString &stem, HmiCaptureFolder &folder);
// The capture file a "capture:" reference names, in a chat's own folder under the capture folder; empty for
// another reference or a name that is no capture's.
QString hmiCaptureLocalPath(const QString &reference);
