#pragma once

#include "dialogs/uDialogTypes.h"

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <typeindex>

// The file dialog component: what the operator is offered and, after Execute, what was chosen.
// Filter is "Name (mask)|mask|Name (mask)|mask", FilterIndex counts from 1.
struct TOpenDialog {
    QString Filter;
    int FilterIndex = 1;
    QString InitialDir;
    QString FileName;
    QString Title;
    QStringList Files;

    // Shows the dialog through the registered dialog service; true when a file was chosen.
    bool Execute();
};

// File (and, on Windows, print) dialogs.
class IFMXDialogService {
public:
    virtual ~IFMXDialogService() = default;
    virtual bool ExecuteOpenDialog(TOpenDialog &ADialog) = 0;
};

// Dialogs that wait for the operator's answer.
class IFMXDialogServiceSync {
public:
    virtual ~IFMXDialogServiceSync() = default;
    virtual void ShowMessageSync(const QString &AMessage) = 0;
    virtual TModalResult MessageDialogSync(const QString &AMessage, TMsgDlgType ADialogType,
                                           TMsgDlgButtons AButtons, TMsgDlgBtn ADefaultButton,
                                           int AHelpCtx) = 0;
    virtual bool InputQuerySync(const QString &ACaption, const QStringList &APrompts,
                                QStringList &AValues) = 0;
};

// Registry through which the program finds its platform services.
class TPlatformServices {
public:
    static TPlatformServices &Current();

    template <class TInterface> void AddPlatformService(std::shared_ptr<TInterface> AService) {
        FServices[std::type_index(typeid(TInterface))] = std::move(AService);
    }
    template <class TInterface> void RemovePlatformService() {
        FServices.erase(std::type_index(typeid(TInterface)));
    }
    template <class TInterface> std::shared_ptr<TInterface> GetPlatformService() const {
        const auto found = FServices.find(std::type_index(typeid(TInterface)));
        return found == FServices.end() ? nullptr
                                        : std::static_pointer_cast<TInterface>(found->second);
    }

private:
    std::map<std::type_index, std::shared_ptr<void>> FServices;
};

// The program's dialog façade: every message the program shows goes through here.
class TDialogService {
public:
    static void ShowMessage(const QString &AMessage);
    static TModalResult MessageDialog(const QString &AMessage, TMsgDlgType ADialogType,
                                      TMsgDlgButtons AButtons, TMsgDlgBtn ADefaultButton,
                                      int AHelpCtx);
};
