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

// The "file:" reference of the image saved as "<stem>-<uuid>.png" (stem
// "hmi-capture" when blank); empty for a null image or a failed save.
QString saveHmiCapture(const QImage &image, const QString &stem, HmiCaptureFolder &folder);
