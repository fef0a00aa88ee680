/*
 * Declares the contract between the program and its dialog back ends. It holds the file dialog
 * record, the callback types a dialog answers through, three dialog interfaces, a registry keyed
 * by interface type and a static façade that calls through it. A back end registers itself under
 * each interface it implements. Callers fetch an interface from TPlatformServices::Current() and
 * get null when nothing is registered under it, so each caller checks before use.
 */
#pragma once

#include "dialogs/uDialogTypes.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <typeindex>

// The file dialog component: what the operator is offered and, after Execute, what was chosen.
// Filter is "Name (mask)|mask|Name (mask)|mask", FilterIndex counts from 1.
struct TOpenDialog {
    // Kept in the program's bar-separated form; QtFileFilter turns it into Qt's syntax where Qt's
    // dialog is used.
    QString Filter;
    // 1-based index into the name/mask pairs of Filter; the portable service preselects that pair
    // only when it is in range and writes back the pair the operator ended on.
    int FilterIndex = 1;
    QString InitialDir;
    // Read as the file to preselect and, after a confirmed dialog, overwritten with the first
    // chosen file.
    QString FileName;
    QString Title;
    // Filled only on confirmation with every chosen path; FileName is then its first entry.
    QStringList Files;
    // dkDirectory makes the portable service pick a folder instead of a file.
    TDialogKind Kind = dkStandard;
    // Only open dialogs consult it; the portable save dialog takes a single name whatever it says.
    bool AllowMultiSelect = false;

    // Shows the dialog through the registered dialog service; true when a file was chosen.
    bool Execute();
};

// A forward declaration is enough, since the callbacks below only pass QObject pointers along.
class QObject;

// What a dialog hands back when it closes; every one of them may be empty.
using TInputCloseDialogProc = std::function<void(TModalResult AModalResult)>;
using TInputCloseDialogEvent = std::function<void(QObject *ASender, TModalResult AModalResult)>;
using TInputCloseQueryProc =
    std::function<void(TModalResult AModalResult, const QStringList &AValues)>;
using TInputCloseQueryWithResultEvent =
    std::function<void(QObject *ASender, TModalResult AModalResult, const QStringList &AValues)>;
// Vets the values of an input query before it closes with OK; false keeps it open.
using TInputCloseQueryFunc = std::function<bool(const QStringList &AValues)>;

// File, print, message and input dialogs.
class IFMXDialogService {
public:
    virtual ~IFMXDialogService() = default;
    // True when the operator confirmed a choice, which is then written back into ADialog.
    virtual bool ExecuteOpenDialog(TOpenDialog &ADialog) = 0;
    // The reference parameters carry the current settings in and the chosen ones out on
    // confirmation; the portable service returns false without touching them.
    virtual bool ExecutePrintDialog(bool &ACollate, bool &APrintToFile, int &AFromPage,
                                    int &AToPage, int &ACopies, int AMinPage, int AMaxPage,
                                    TPrintRange &APrintRange, TPrintDialogOptions AOptions) = 0;
    virtual bool GetPageSetupDefaults(TRect &AMargin, TRect &AMinMargin, TPointF &APaperSize,
                                      TPageMeasureUnits AUnits,
                                      TPageSetupDialogOptions AOptions) = 0;
    virtual bool ExecutePageSetup(TRect &AMargin, TRect &AMinMargin, TPointF &APaperSize,
                                  TPageMeasureUnits AUnits, TPageSetupDialogOptions AOptions) = 0;
    virtual bool ExecuteSaveDialog(TOpenDialog &ADialog) = 0;
    virtual bool ExecutePrinterSetup() = 0;
    // Waiting form that returns the button pressed; the portable service ignores AX, AY and
    // AHelpFileName.
    virtual TModalResult MessageDialog(const QString &AMessage, TMsgDlgType ADialogType,
                                       TMsgDlgButtons AButtons, TMsgDlgBtn ADefaultButton, int AX,
                                       int AY, int AHelpCtx, const QString &AHelpFileName) = 0;
    // Callback form: the answer arrives through ACloseDialogProc instead of a return value.
    virtual void MessageDialog(const QString &AMessage, TMsgDlgType ADialogType,
                               TMsgDlgButtons AButtons, TMsgDlgBtn ADefaultButton, int AX, int AY,
                               int AHelpCtx, const QString &AHelpFileName,
                               const TInputCloseDialogProc &ACloseDialogProc) = 0;
    // Edits AValues in place, one value per prompt; ACloseQueryFunc can keep the query open by
    // returning false.
    virtual bool InputQuery(const QString &ACaption, const QStringList &APrompts,
                            QStringList &AValues, const TInputCloseQueryFunc &ACloseQueryFunc) = 0;
    virtual void InputQuery(const QString &ACaption, const QStringList &APrompts,
                            const QStringList &AValues,
                            const TInputCloseQueryProc &ACloseQueryProc) = 0;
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

// Dialogs that return at once and hand the answer to a procedure or an event later.
class IFMXDialogServiceAsync {
public:
    virtual ~IFMXDialogServiceAsync() = default;
    virtual void ShowMessageAsync(const QString &AMessage) = 0;
    virtual void ShowMessageAsync(const QString &AMessage,
                                  const TInputCloseDialogProc &ACloseDialogProc) = 0;
    virtual void ShowMessageAsync(const QString &AMessage,
                                  const TInputCloseDialogEvent &ACloseDialogEvent,
                                  QObject *AContext) = 0;
    virtual void MessageDialogAsync(const QString &AMessage, TMsgDlgType ADialogType,
                                    TMsgDlgButtons AButtons, TMsgDlgBtn ADefaultButton,
                                    int AHelpCtx,
                                    const TInputCloseDialogProc &ACloseDialogProc) = 0;
    virtual void MessageDialogAsync(const QString &AMessage, TMsgDlgType ADialogType,
                                    TMsgDlgButtons AButtons, TMsgDlgBtn ADefaultButton,
                                    int AHelpCtx, const TInputCloseDialogEvent &ACloseDialogEvent,
                                    QObject *AContext) = 0;
    virtual void InputQueryAsync(const QString &ACaption, const QStringList &APrompts,
                                 const QStringList &ADefaultValues,
                                 const TInputCloseQueryProc &ACloseQueryProc) = 0;
    virtual void InputQueryAsync(const QString &ACaption, const QStringList &APrompts,
                                 const QStringList &ADefaultValues,
                                 const TInputCloseQueryWithResultEvent &ACloseQueryEvent,
                                 QObject *AContext) = 0;
};

// Registry through which the program finds its platform services.
class TPlatformServices {
public:
    static TPlatformServices &Current();

    // Replaces any service already held under TInterface. The key is the interface type, not the
    // object's dynamic type, so one object registered under three interfaces takes three entries.
    template <class TInterface> void AddPlatformService(std::shared_ptr<TInterface> AService) {
        FServices[std::type_index(typeid(TInterface))] = std::move(AService);
    }
    // Erasing an interface that was never added does nothing.
    template <class TInterface> void RemovePlatformService() {
        FServices.erase(std::type_index(typeid(TInterface)));
    }
    // The cast back is sound because AddPlatformService stored a pointer of exactly TInterface
    // under this key; an absent interface gives null.
    template <class TInterface> std::shared_ptr<TInterface> GetPlatformService() const {
        const auto found = FServices.find(std::type_index(typeid(TInterface)));
        return found == FServices.end() ? nullptr
                                        : std::static_pointer_cast<TInterface>(found->second);
    }

private:
    // Type-erased shared pointers, so a caller still holding a service keeps it alive after it is
    // replaced or removed.
    std::map<std::type_index, std::shared_ptr<void>> FServices;
};

// The program's dialog façade: every message the program shows goes through here.
class TDialogService {
public:
    // Does nothing when no waiting dialog service is registered.
    static void ShowMessage(const QString &AMessage);
    // Returns mrNone and writes the message to Qt's warning log when no waiting dialog service is
    // registered.
    static TModalResult MessageDialog(const QString &AMessage, TMsgDlgType ADialogType,
                                      TMsgDlgButtons AButtons, TMsgDlgBtn ADefaultButton,
                                      int AHelpCtx);
};
