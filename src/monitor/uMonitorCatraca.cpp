#include "monitor/uMonitorCatraca.h"

#include "access/uDMAccessConfig.h"
#include "app/uApplication.h"
#include "auth/uAuthentication.h"
#include "common/uThreading.h"

TfrmMonitorCatraca *frmMonitorCatraca = nullptr;

TfrmMonitorCatraca::TfrmMonitorCatraca(QWidget *AParent)
    : TForm(AParent) {
    setWindowTitle(QStringLiteral("Monitor de Catracas"));
    FormCreate();
}

void TfrmMonitorCatraca::FormCreate() { resize(960, 698); }

void TfrmMonitorCatraca::txtTrocarChaveAcessoClick() {
    DMAccessConfig->SaveMONITOR_ACCESS_CONFIG(QString());
    TTask::QueueAfter(1000, this, [this] {
        if (frmAuthentication == nullptr) {
            frmAuthentication = new TfrmAuthentication();
        }
        TMonitorApplication::Instance()->SetMainForm(frmAuthentication);
        frmAuthentication->show();
        close();
    });
}

void TfrmMonitorCatraca::txtSairClick() { close(); }
