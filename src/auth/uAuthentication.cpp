#include "auth/uAuthentication.h"

#include "access/uDMAccessConfig.h"
#include "app/uApplication.h"
#include "common/uThreading.h"
#include "monitor/uMonitorCatraca.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAuthentication *frmAuthentication = nullptr;

TfrmAuthentication::TfrmAuthentication(QWidget *AParent)
    : TForm(AParent) {
    setWindowTitle(QStringLiteral("Monitor de Catracas - Autenticação"));
    resize(407, 618);
    auto *layout = new QVBoxLayout(this);
    AccessKeyEdit = new QLineEdit(this);
    AccessKeyEdit->setObjectName(QStringLiteral("AccessKeyEdit"));
    AccessKeyEdit->setEchoMode(QLineEdit::Password);
    AccessKeyEdit->setPlaceholderText(QStringLiteral("Chave de acesso"));
    Rectangle1 = new QPushButton(QStringLiteral("Salvar"), this);
    Rectangle1->setObjectName(QStringLiteral("Rectangle1"));
    layout->addWidget(AccessKeyEdit);
    layout->addWidget(Rectangle1);
    connect(Rectangle1, &QPushButton::clicked, this, &TfrmAuthentication::Rectangle1Click);
}

void TfrmAuthentication::FormShow() {
    AccessKeyEdit->clear();
    TThread::Queue(this, [this] {
        if (DMAccessConfig != nullptr) {
            AccessKeyEdit->setText(DMAccessConfig->ReadStoredAccessKey());
        }
        if (!AccessKeyEdit->text().isEmpty()) {
            OpenMonitorCatracasWindow();
        }
    });
}

void TfrmAuthentication::Rectangle1Click() {
    if (AccessKeyEdit->text().trimmed().isEmpty()) {
        return;
    }
    DMAccessConfig->SaveMONITOR_ACCESS_CONFIG(AccessKeyEdit->text());
    OpenMonitorCatracasWindow();
}

void TfrmAuthentication::OpenMonitorCatracasWindow() {
    if (frmMonitorCatraca == nullptr) {
        frmMonitorCatraca = new TfrmMonitorCatraca();
    }
    // The monitor must be the main window before this one closes, or closing would end the run.
    TMonitorApplication::Instance()->SetMainForm(frmMonitorCatraca);
    frmMonitorCatraca->SetAccessKey(AccessKeyEdit->text());
    frmMonitorCatraca->show();
    close();
}
