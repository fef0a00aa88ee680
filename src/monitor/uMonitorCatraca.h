#pragma once

#include "app/uForm.h"

#include <QString>

class QPushButton;

// The monitor window: discovery of managers, live logs, equipment and commands.
class TfrmMonitorCatraca : public TForm {
    Q_OBJECT

public:
    explicit TfrmMonitorCatraca(QWidget *AParent = nullptr);

    const QString &AccessKey() const { return FAccessKey; }
    void SetAccessKey(const QString &AAccessKey) { FAccessKey = AAccessKey; }

    // "Trocar chave de acesso": clears the stored key and, 1000 ms later, returns to the
    // authentication window.
    void txtTrocarChaveAcessoClick();
    // "Sair".
    void txtSairClick();

private:
    void FormCreate();

    QString FAccessKey;
};

extern TfrmMonitorCatraca *frmMonitorCatraca;
