/*
 * A minimal dialog service built straight on Qt's standard widgets: QMessageBox for message
 * dialogs, QInputDialog for input queries and QFileDialog's static open call for files. Register
 * puts one shared instance under the general and the waiting dialog interfaces. The message dialog
 * turns the program's button set into push buttons that each carry the modal result they stand
 * for, and reads the result back from the one clicked.
 */
#include "dialogs/uSimpleDialogService.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace {

// mtCustom falls through to the application's display name as caption.
QString Caption(TMsgDlgType AType) {
    switch (AType) {
    case mtWarning:
        return QStringLiteral("Aviso");
    case mtError:
        return QStringLiteral("Erro");
    case mtInformation:
        return QStringLiteral("Informação");
    case mtConfirmation:
        return QStringLiteral("Confirmar");
    case mtCustom:
        break;
    }
    return QApplication::applicationDisplayName();
}

// mtCustom gets no icon.
QMessageBox::Icon Icon(TMsgDlgType AType) {
    switch (AType) {
    case mtWarning:
        return QMessageBox::Warning;
    case mtError:
        return QMessageBox::Critical;
    case mtInformation:
        return QMessageBox::Information;
    case mtConfirmation:
        return QMessageBox::Question;
    case mtCustom:
        break;
    }
    return QMessageBox::NoIcon;
}

// One row per program button: its caption and the modal result a click on it reports.
struct TButtonText {
    TMsgDlgBtn Button;
    const char16_t *Caption;
    TModalResult Result;
};

// This order, not the set's, is the order buttons are added to the box; Help reports mrNone.
constexpr TButtonText ButtonTexts[] = {
    {mbYes, u"Sim", mrYes},
    {mbNo, u"Não", mrNo},
    {mbOK, u"OK", mrOk},
    {mbCancel, u"Cancelar", mrCancel},
    {mbAbort, u"Abortar", mrAbort},
    {mbRetry, u"Tentar novamente", mrRetry},
    {mbIgnore, u"Ignorar", mrIgnore},
    {mbAll, u"Todos", mrAll},
    {mbNoToAll, u"Não para Todos", mrNoToAll},
    {mbYesToAll, u"Sim para &Todos", mrYesToAll},
    {mbHelp, u"Ajuda", mrNone},
    {mbClose, u"Fechar", mrClose},
};

} // namespace

// Only two interfaces are registered, each replacing what was there; the asynchronous interface is
// left as it was.
void TSimpleDialogService::Register() {
    auto service = std::make_shared<TSimpleDialogService>();
    auto &registry = TPlatformServices::Current();
    registry.AddPlatformService<IFMXDialogService>(service);
    registry.AddPlatformService<IFMXDialogServiceSync>(service);
}

// Pairs are read two at a time, a trailing name without a mask is dropped, and masks are joined by
// spaces: "All|*.*" becomes "All (*.*)".
QString QtFileFilter(const QString &AFilter) {
    const QStringList parts = AFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype at = 0; at + 1 < parts.size(); at += 2) {
        QString name = parts.at(at);
        const qsizetype open = name.indexOf(QLatin1String(" ("));
        if (open >= 0) {
            name.truncate(open);
        }
        QStringList masks = parts.at(at + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &mask : masks) {
            mask = mask.trimmed();
        }
        filters << QStringLiteral("%1 (%2)").arg(name, masks.join(QLatin1Char(' ')));
    }
    return filters.join(QLatin1String(";;"));
}

bool TSimpleDialogService::ExecuteOpenDialog(TOpenDialog &ADialog) {
    const QString filter = QtFileFilter(ADialog.Filter);
    // Without SkipEmptyParts an empty filter yields one empty entry, and value() returns an empty
    // string for any out-of-range index, so a bad FilterIndex preselects nothing.
    const QStringList filters = filter.split(QLatin1String(";;"));
    QString selected = filters.value(ADialog.FilterIndex - 1);
    const QString fileName = QFileDialog::getOpenFileName(
        QApplication::activeWindow(), ADialog.Title, ADialog.InitialDir, filter, &selected);
    // Qt returns an empty name on cancel; the filter the operator ended on is not written back to
    // FilterIndex.
    if (fileName.isEmpty()) {
        return false;
    }
    ADialog.FileName = fileName;
    // getOpenFileName returns one file, so AllowMultiSelect and Kind are not consulted here.
    ADialog.Files = QStringList{fileName};
    return true;
}

void TSimpleDialogService::ShowMessageSync(const QString &AMessage) {
    // A plain message is a custom-type box with a single OK, which gives it the application name
    // as caption and no icon.
    MessageDialogSync(AMessage, mtCustom, {mbOK}, mbOK, 0);
}

TModalResult TSimpleDialogService::MessageDialogSync(const QString &AMessage,
                                                     TMsgDlgType ADialogType,
                                                     TMsgDlgButtons AButtons,
                                                     TMsgDlgBtn ADefaultButton, int) {
    QMessageBox box(Icon(ADialogType), Caption(ADialogType), AMessage, QMessageBox::NoButton,
                    QApplication::activeWindow());
    // Plain text, so characters that look like markup in the message are shown literally.
    box.setTextFormat(Qt::PlainText);
    QAbstractButton *escape = nullptr;
    for (const TButtonText &text : ButtonTexts) {
        if (!AButtons.Contains(text.Button)) {
            continue;
        }
        // The result rides on a dynamic property rather than the button role: with {mbYes, mbNo}
        // and default mbNo, clicking Yes returns mrYes.
        QPushButton *button = box.addButton(QString::fromUtf16(text.Caption),
                                            QMessageBox::ActionRole);
        button->setProperty("modalResult", text.Result);
        if (text.Button == ADefaultButton) {
            box.setDefaultButton(button);
        }
        // Only Cancel is set as the Escape key's button.
        if (text.Button == mbCancel) {
            escape = button;
        }
    }
    // An empty set would leave the box with no button at all, so a single OK reporting mrOk is
    // added.
    if (AButtons.IsEmpty()) {
        box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole)->setProperty("modalResult",
                                                                                 mrOk);
    }
    box.setEscapeButton(escape);
    box.exec();
    // A box closed without any button being clicked reads as mrCancel.
    return box.clickedButton() ? box.clickedButton()->property("modalResult").toInt() : mrCancel;
}

bool TSimpleDialogService::InputQuerySync(const QString &ACaption, const QStringList &APrompts,
                                          QStringList &AValues) {
    // Shows one single-line prompt per value, in order, and stops at the shorter of the two lists.
    // A cancel at any step returns false, but values accepted before it stay written into AValues.
    for (qsizetype at = 0; at < APrompts.size() && at < AValues.size(); ++at) {
        bool ok = false;
        const QString value =
            QInputDialog::getText(QApplication::activeWindow(), ACaption, APrompts.at(at),
                                  QLineEdit::Normal, AValues.at(at), &ok);
        if (!ok) {
            return false;
        }
        AValues[at] = value;
    }
    return true;
}
