/*
 * Builds message and input dialogs in code, sized from the font's dialog units and the screen's
 * work area, and shows them modal or not. TDialogBuilder creates a TDialogForm with its layout,
 * buttons and close callback; TDialogHelper shows it, or calls the callback with mrCancel when
 * building failed. A button stores its modal result on the form and asks it to close; closeEvent
 * runs CloseQuery, which copies the edits on OK, refuses Cancel where cancelling is not allowed,
 * and calls the callback once. Forms delete themselves once closed.
 */
#include "dialogs/VEXA.FMX.DialogHelper.h"

#include "common/uErrors.h"
#include "dialogs/VEXA.FMX.Dialogs.Consts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyleOptionFrame>
#include <QTextLayout>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Object names of the buttons, by TMsgDlgBtn.
const char *const ButtonNames[] = {"mbYes",     "mbNo",       "mbOK",     "mbCancel",
                                   "mbAbort",   "mbRetry",    "mbIgnore", "mbAll",
                                   "mbNoToAll", "mbYesToAll", "mbHelp",   "mbClose"};

// A text of VEXA.FMX.Dialogs.Consts in the interface's language.
QString Text(const char16_t *AText) {
    // The source text is the constant's UTF-8 under the context "TDialogForm", so the program's
    // catalogue must hold these texts under that context.
    return QCoreApplication::translate("TDialogForm",
                                       QString::fromUtf16(AText).toUtf8().constData());
}

// Rounds to the nearest integer, halves to the even neighbour.
int RoundEven(double AValue) {
    // std::nearbyint follows the current rounding mode, which is half-to-even by default: 2.5
    // gives 2, 3.5 gives 4.
    return static_cast<int>(std::nearbyint(AValue));
}

int Ceil(double AValue) {
    return static_cast<int>(std::ceil(AValue));
}

struct TDialogUnits {
    int X;
    int Y;
};

// X is the average advance over the 52 letters, rounded twice: a sample 364.4 wide gives 364, then
// 364/52 = 7. Y is the font's line height, rounded.
TDialogUnits DialogUnits(const QFont &AFont) {
    static const QString sample =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const QFontMetricsF metrics(AFont);
    return {RoundEven(RoundEven(metrics.horizontalAdvance(sample)) / 52.0),
            RoundEven(metrics.height())};
}

// The work area of the screen showing the active window, else the application's main window
// (the application object's "mainForm" property), else the primary screen.
QRect WorkArea() {
    // The main window is used only when no window is active; without any screen the result is an
    // empty QRect.
    QWidget *window = QApplication::activeWindow();
    if (window == nullptr && qApp != nullptr) {
        window = qApp->property("mainForm").value<QWidget *>();
    }
    const QScreen *screen = window != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

// 0.75 of 1366 is 1024.5, rounded up to 1025.
int MaxWidth(const QRect &AWorkArea) {
    return Ceil(0.75 * AWorkArea.width());
}
// A work area 1080 high gives 900.
int MaxHeight(const QRect &AWorkArea) {
    return Ceil(5.0 / 6.0 * AWorkArea.height());
}

// Height of a button of the style's default size.
int ButtonHeight() {
    // A throwaway button without text gives the style's button height, so the bar's height does
    // not depend on the captions.
    const QPushButton scratch;
    return scratch.sizeHint().height();
}

// Sizes the client area and places the window's frame, whose corner is computed from the
// client size.
void CenterIn(QWidget *AForm, const QRect &AWorkArea, int AClientWidth, int AClientHeight) {
    // Centres the client size in the work area; integer division drops an odd pixel: a client 501
    // wide in a work area 1920 wide from 0 puts the corner at 709.
    AForm->setFixedSize(AClientWidth, AClientHeight);
    AForm->move(AWorkArea.left() + (AWorkArea.width() - AClientWidth) / 2,
                AWorkArea.top() + (AWorkArea.height() - AClientHeight) / 2);
}

void SetBorder(TDialogForm *AForm, bool ACloseBox) {
    // A title bar only, kept above other windows; the system menu and close box come only when the
    // dialog may be cancelled.
    Qt::WindowFlags flags =
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint;
    if (ACloseBox) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    AForm->setWindowFlags(flags);
}

// The bar along the bottom of the form that holds the buttons, right-aligned.
QHBoxLayout *CreateButtonBar(TDialogForm *AForm, QVBoxLayout *AFormLayout, int AP, int ABH) {
    // One button height plus a padding above and below: bh 30 and p 16 give 62. The leading
    // stretch pushes every button to the right.
    auto *bar = new QWidget(AForm);
    bar->setObjectName(QStringLiteral("layButtons"));
    bar->setFixedHeight(ABH + 2 * AP);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(AP, AP, AP, AP);
    layout->setSpacing(AP);
    layout->addStretch();
    AFormLayout->addWidget(bar);
    return layout;
}

// Adds a button at the right of those before it; returns its width, rounded up.
int CreateButton(TDialogForm *AForm, QHBoxLayout *ABar, const QString &AName,
                 const QString &ACaption, TModalResult AResult, bool ADefault) {
    auto *button = new QPushButton(ACaption, AForm);
    button->setObjectName(AName);
    // ButtonClick reads this property back as the form's result.
    button->setProperty("modalResult", AResult);
    // Without auto-default, Return activates only the button marked default, not the one that has
    // focus.
    button->setAutoDefault(false);
    button->setDefault(ADefault);
    QObject::connect(button, &QPushButton::clicked, AForm,
                     [AForm, button] { AForm->ButtonClick(button); });
    ABar->addWidget(button);
    // Measured after the caption is set, so the width covers the translated text.
    return button->sizeHint().width();
}

QScrollArea *CreateScrollBox(TDialogForm *AForm, QVBoxLayout *AFormLayout, const QString &AName) {
    // With horizontal scrolling off and the content resized to the area's width, text wraps and
    // only vertical scrolling remains; stretch 1 gives the area all height the bar does not take.
    auto *scrollBox = new QScrollArea(AForm);
    scrollBox->setObjectName(AName);
    scrollBox->setFrameShape(QFrame::NoFrame);
    scrollBox->setWidgetResizable(true);
    scrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AFormLayout->addWidget(scrollBox, 1);
    return scrollBox;
}

// Width of the widest line of AText word-wrapped at AWidth, rounded up.
int WidestWrappedLine(const QString &AText, const QFont &AFont, int AWidth) {
    // Hard breaks become line separators so QTextLayout breaks there inside one paragraph;
    // naturalTextWidth gives each line's used width, so a short single line yields its own width,
    // not AWidth.
    QString text = AText;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, AFont);
    QTextOption option;
    // A word longer than AWidth still wraps instead of widening its line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(AWidth);
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return Ceil(widest);
}

// How far below its top AEdit, at its default size, starts its text: the style's contents
// rectangle less the text margins, and the one pixel QLineEdit keeps above top-aligned text.
int TextTop(const QLineEdit *AEdit) {
    // Builds the frame option at the edit's hinted size, with the style's frame width when framed,
    // and asks the style where the contents go.
    QStyleOptionFrame option;
    option.initFrom(AEdit);
    option.rect = QRect(QPoint(), AEdit->sizeHint());
    option.lineWidth = AEdit->hasFrame() ? AEdit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth,
                                                                       &option, AEdit)
                                         : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents =
        AEdit->style()->subElementRect(QStyle::SE_LineEditContents, &option, AEdit);
    return contents.top() + AEdit->textMargins().top() + 1;
}

// A prompt starting with a control character asks for a hidden value.
bool IsMasked(const QString &APrompt) {
    // Needs a character after the control character: "\x01Password" is masked and captioned
    // "Password", while a one-character prompt is shown as it stands.
    return APrompt.size() >= 2 && APrompt.at(0).unicode() < 32;
}

QString PromptCaption(const QString &APrompt) {
    return IsMasked(APrompt) ? APrompt.mid(1) : APrompt;
}

} // namespace

TDialogForm::TDialogForm(QWidget *AParent)
    : QDialog(AParent) {
    // Each form frees itself once closed, so callers never delete a form that has been shown.
    setAttribute(Qt::WA_DeleteOnClose);
}

bool TDialogForm::HasCloseBox() const {
    return windowFlags().testFlag(Qt::WindowCloseButtonHint);
}

// exec() runs a local event loop and returns the result closeEvent stored with setResult;
// FModalDisplay makes the close box mean Cancel.
TModalResult TDialogForm::ShowModal() {
    FModalDisplay = true;
    setWindowModality(Qt::ApplicationModal);
    return exec();
}

void TDialogForm::ShowNonModal() {
    // Returns at once; the outcome reaches the caller only through the close callback.
    FModalDisplay = false;
    show();
}

bool TDialogForm::CloseQuery() {
    // Order matters: a refused Cancel changes nothing, OK copies the edits before the callback
    // sees FValues, and a close with mrNone keeps the form open.
    if (FModalResult == mrCancel && !FCanCancel) {
        return false;
    }
    if (FModalResult == mrOk) {
        // Bounded by both lists, so a message dialog, which has no edits, copies nothing.
        for (qsizetype at = 0; at < FEdits.size() && at < FValues.size(); ++at) {
            FValues[at] = FEdits.at(at)->text();
        }
    }
    if (FModalResult == mrNone) {
        return false;
    }
    // Taken out first so that the caller hears of this close once, whatever the callback does.
    if (const std::function<void()> proc = std::exchange(FCloseQueryProc, nullptr)) {
        proc();
    }
    return true;
}

void TDialogForm::FormKeyDown(QObject *, int &AKey, QChar &, Qt::KeyboardModifiers) {
    // Escape cancels only a cancellable dialog that shows a close box; zeroing AKey tells
    // keyPressEvent the key was used.
    if (FCanCancel && AKey == Qt::Key_Escape && HasCloseBox()) {
        AKey = 0;
        FModalResult = mrCancel;
        RequestClose();
    }
}

void TDialogForm::ButtonClick(QObject *ASender) {
    FModalResult = ASender->property("modalResult").toInt();
    RequestClose();
}

void TDialogForm::RequestClose() {
    // close() delivers closeEvent before returning, so the flag tells it this close comes from a
    // button or Escape and must keep FModalResult.
    FOwnRequest = true;
    close();
    FOwnRequest = false;
}

void TDialogForm::keyPressEvent(QKeyEvent *AEvent) {
    // Copied so that FormKeyDown can zero the key without touching the event.
    int key = AEvent->key();
    QChar keyChar = AEvent->text().isEmpty() ? QChar() : AEvent->text().at(0);
    FormKeyDown(this, key, keyChar, AEvent->modifiers());
    if (key == 0 || AEvent->key() == Qt::Key_Escape) {
        // Escape closes nothing unless FormKeyDown allowed it.
        AEvent->accept();
        return;
    }
    // Other keys reach QDialog, where Return activates the default button.
    QDialog::keyPressEvent(AEvent);
}

void TDialogForm::closeEvent(QCloseEvent *AEvent) {
    // Once a close was accepted, later close events pass straight through, so CloseQuery and its
    // callback never run twice.
    if (FClosed) {
        AEvent->accept();
        return;
    }
    if (!FOwnRequest && FModalDisplay) {
        // The close box of a modal display means Cancel.
        FModalResult = mrCancel;
    }
    // A refused close keeps the window open and a modal loop running.
    if (!CloseQuery()) {
        AEvent->ignore();
        return;
    }
    FClosed = true;
    // The result becomes the value exec() returns to ShowModal.
    setResult(FModalResult);
    AEvent->accept();
}

void TDialogForm::reject() {
    // Escape and the close box are vetted by FormKeyDown and CloseQuery, never rejected blindly.
}

// Builds a message form without showing it; returns null if building throws. The int help context
// is ignored.
TDialogForm *TDialogBuilder::MessageDialog(const QString &AMessage, TMsgDlgType ADialogType,
                                           TMsgDlgButtons AButtons, TMsgDlgBtn ADefaultButton, int,
                                           const TInputCloseDialogProc &ACloseDialogProc,
                                           bool ForceCanCancel) {
    const QRect workArea = WorkArea();
    // Created without a parent; closing frees it once shown, and the catch below frees it if
    // building fails.
    auto *form = new TDialogForm();
    try {
        form->setObjectName(QStringLiteral("frmMessageDialog"));
        // The callback is copied into the wrapper and reads the result only when the form closes.
        form->FCloseQueryProc = [form, ACloseDialogProc] {
            if (ACloseDialogProc) {
                ACloseDialogProc(form->ModalResult());
            }
        };
        // With units X 7 and Y 16, p is 16, iw 14 and ih 32.
        const TDialogUnits units = DialogUnits(form->font());
        const int p = units.Y;
        const int iw = 2 * units.X;
        const int ih = 2 * units.Y;
        const int bh = ButtonHeight();

        auto *formLayout = new QVBoxLayout(form);
        formLayout->setContentsMargins(0, 0, 0, 0);
        formLayout->setSpacing(0);
        QScrollArea *scrollBox = CreateScrollBox(form, formLayout, QStringLiteral("sbMessage"));
        QHBoxLayout *bar = CreateButtonBar(form, formLayout, p, bh);
        // A form without a button that closes it would never go away.
        if (AButtons.Without(mbHelp).IsEmpty()) {
            // A set holding only Help, or nothing, gets OK, so the dialog has a button to close it
            // with.
            AButtons = TMsgDlgButtons::FromBits(AButtons.Bits() | TMsgDlgButtons{mbOK}.Bits());
        }
        // bw starts at one padding and adds each button's width plus a padding: buttons 80 and 90
        // wide with p 16 give 16+96+106 = 218.
        int bw = p;
        // Buttons appear in the table's order, whatever order the caller listed them in.
        for (const TMsgDlgButtonText &button : MsgDlgButtonTexts) {
            if (AButtons.Contains(button.Button)) {
                bw += CreateButton(form, bar, QLatin1String(ButtonNames[button.Button]),
                                   Text(button.Caption), button.Result,
                                   button.Button == ADefaultButton) +
                      p;
            }
        }
        // maxW leaves a padding each side inside the width cap; tw is the widest wrapped line plus
        // a padding, never above maxW.
        const int maxW = MaxWidth(workArea) - 2 * p;
        const int tw = std::min(maxW, WidestWrappedLine(AMessage, form->font(), maxW) + p);

        // Unless forced, a Cancel button is what gives the dialog a close box and lets Escape
        // close it.
        const bool canCancel = ForceCanCancel || AButtons.Contains(mbCancel);
        SetBorder(form, canCancel);
        form->FCanCancel = canCancel;
        const char16_t *caption = MsgDlgCaption(ADialogType);
        form->setWindowTitle(caption != nullptr ? Text(caption)
                                                : QApplication::applicationDisplayName());
        // Fits the text with margins, within maxW, but never narrower than the buttons: bw 218,
        // maxW 1000, tw 300, iw 14 and p 16 give max(218, 28+32+300) = 360.
        const int clientWidth = std::max(bw, std::min(maxW, 2 * iw + 2 * p + tw));

        // Created without a parent; setWidget hands it to the scroll area.
        auto *content = new QWidget();
        auto *contentLayout = new QVBoxLayout(content);
        contentLayout->setContentsMargins(iw, ih, iw, 0);
        auto *label = new QLabel(content);
        label->setObjectName(QStringLiteral("lblMessage"));
        label->setTextFormat(Qt::PlainText);
        label->setText(AMessage);
        label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        label->setWordWrap(true);
        contentLayout->addWidget(label);
        // Keeps the label at the top when the area is taller than the text.
        contentLayout->addStretch();
        scrollBox->setWidget(content);
        // Sized to its wrapped text, as wide as the form leaves it.
        const int labelHeight = label->heightForWidth(clientWidth - 2 * iw);

        // Label plus top margin, button height and two paddings, capped at five sixths of the work
        // area, beyond which the text scrolls: 40, 32, 30 and 32 give 134.
        const int clientHeight = std::min(MaxHeight(workArea), labelHeight + ih + bh + 2 * p);
        CenterIn(form, workArea, clientWidth, clientHeight);
        return form;
    } catch (const std::exception &) {
        delete form;
        return nullptr;
    }
}

// Builds an input form with one row per prompt; throws Exception before creating anything when
// there are no prompts or fewer defaults than prompts. Defaults beyond the prompts are dropped.
TDialogForm *TDialogBuilder::InputQuery(const QString &ACaption, const QStringList &APrompts,
                                        const QStringList &ADefaultValues,
                                        const TInputCloseQueryProc &ACloseQueryProc) {
    if (APrompts.size() > ADefaultValues.size()) {
        throw Exception(Text(SPromptArrayTooShort));
    }
    if (APrompts.isEmpty()) {
        throw Exception(Text(SPromptArrayEmpty));
    }
    const QRect workArea = WorkArea();
    auto *form = new TDialogForm();
    try {
        form->setObjectName(QStringLiteral("frmInputQuery"));
        // CloseQuery overwrites these defaults with the edits only on OK, so Cancel hands the
        // defaults back.
        form->FValues = ADefaultValues.mid(0, APrompts.size());
        form->FCloseQueryProc = [form, ACloseQueryProc] {
            if (ACloseQueryProc) {
                ACloseQueryProc(form->ModalResult(), form->FValues);
            }
        };
        const TDialogUnits units = DialogUnits(form->font());
        const int p = units.Y;

        // pw is the widest caption, without a masking character, plus one horizontal unit,
        // measured in a label's font so it matches the labels.
        int pw = 0;
        {
            const QLabel scratch(form);
            const QFontMetricsF metrics(scratch.font());
            for (const QString &prompt : APrompts) {
                pw = std::max(pw, Ceil(metrics.horizontalAdvance(PromptCaption(prompt)) + units.X));
            }
        }
        SetBorder(form, true);
        // Cancel, Escape and the close box close an input query with Cancel, as they say.
        form->FCanCancel = true;
        form->setWindowTitle(ACaption);

        auto *formLayout = new QVBoxLayout(form);
        formLayout->setContentsMargins(0, 0, 0, 0);
        formLayout->setSpacing(0);
        QScrollArea *scrollBox = CreateScrollBox(form, formLayout, QStringLiteral("sbValues"));
        auto *rows = new QWidget();
        auto *rowsLayout = new QVBoxLayout(rows);
        rowsLayout->setContentsMargins(p, p, p, 0);
        rowsLayout->setSpacing(0);
        const int bh = ButtonHeight();
        int ew = 0;
        int rh = 0;
        for (qsizetype at = 0; at < APrompts.size(); ++at) {
            const QString &prompt = APrompts.at(at);
            auto *row = new QWidget(rows);
            auto *rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, p);
            rowLayout->setSpacing(0);
            auto *edit = new QLineEdit(row);
            edit->setObjectName(QStringLiteral("edtValue%1").arg(at));
            // Every edit gets the same hinted width, so ew ends as that width and the edit column
            // lines up.
            ew = edit->sizeHint().width();
            edit->setFixedWidth(ew);
            if (IsMasked(prompt)) {
                edit->setEchoMode(QLineEdit::Password);
            }
            edit->setAlignment(Qt::AlignLeading | Qt::AlignTop);
            // In range because the check above ensured at least as many defaults as prompts.
            edit->setText(ADefaultValues.at(at));
            // Typing replaces the default at once.
            edit->selectAll();
            form->FEdits.append(edit);
            const int rowHeight = edit->sizeHint().height();
            auto *label = new QLabel(PromptCaption(prompt), row);
            label->setObjectName(QStringLiteral("lblPrompt%1").arg(at));
            label->setTextFormat(Qt::PlainText);
            // The prompt's text starts level with the edit box's.
            label->setContentsMargins(0, TextTop(edit), 0, 0);
            label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
            // The label takes the spare width and the fixed-width edit stays at the right.
            rowLayout->addWidget(label, 1);
            rowLayout->addWidget(edit);
            rowsLayout->addWidget(row);
            if (at == 0) {
                edit->setFocus();
            }
            // Each row adds its edit height and bottom padding, and the first also the top margin:
            // two rows of 24 with p 16 give 56 + 40 = 96.
            rh += rowHeight + p + (at == 0 ? p : 0);
        }
        rowsLayout->addStretch();
        scrollBox->setWidget(rows);

        QHBoxLayout *bar = CreateButtonBar(form, formLayout, p, bh);
        // OK is the default, so Return confirms; Cancel's width sets the minimum width below.
        CreateButton(form, bar, QStringLiteral("mbOK"), Text(SMsgDlgOK), mrOk, true);
        const int cancelWidth = CreateButton(form, bar, QStringLiteral("mbCancel"),
                                             Text(SMsgDlgCancel), mrCancel, false);

        // Edit, prompt column and paddings, capped by the work area, yet wide enough for two
        // buttons: ew 150, pw 90 and p 16 give 272, more than 2*(90+16) = 212.
        int clientWidth = std::min(ew + pw + 2 * p, MaxWidth(workArea));
        clientWidth = std::max(clientWidth, 2 * (cancelWidth + p));
        // Beyond five sixths of the work area the rows scroll.
        const int clientHeight = std::min(MaxHeight(workArea), bh + 2 * p + rh);
        CenterIn(form, workArea, clientWidth, clientHeight);
        return form;
    } catch (const std::exception &) {
        delete form;
        return nullptr;
    }
}

namespace {

// A modal show blocks until the form closes; either way the result also goes through the close
// callback.
void Show(TDialogForm *AForm, bool AModalAndSync) {
    if (AModalAndSync) {
        AForm->ShowModal();
    } else {
        AForm->ShowNonModal();
    }
}

} // namespace

// A message with only OK that can always be cancelled; if building fails the callback still runs,
// with mrCancel.
void TDialogHelper::ShowMessage(const QString &AMessage,
                                const TInputCloseDialogProc &ACloseDialogProc, bool AModalAndSync) {
    TDialogForm *form =
        TDialogBuilder::MessageDialog(AMessage, mtCustom, {mbOK}, mbOK, 0, ACloseDialogProc, true);
    if (form == nullptr) {
        if (ACloseDialogProc) {
            ACloseDialogProc(mrCancel);
        }
        return;
    }
    Show(form, AModalAndSync);
}

void TDialogHelper::ShowMessage(const QString &AMessage,
                                const TInputCloseDialogEvent &ACloseDialogEvent, QObject *AContext,
                                bool AModalAndSync) {
    // AContext is handed back to the event as its first argument when the dialog closes.
    ShowMessage(
        AMessage,
        [ACloseDialogEvent, AContext](TModalResult AResult) {
            if (ACloseDialogEvent) {
                ACloseDialogEvent(AContext, AResult);
            }
        },
        AModalAndSync);
}

void TDialogHelper::MessageDialog(const QString &AMessage, TMsgDlgType ADialogType,
                                  TMsgDlgButtons AButtons, TMsgDlgBtn ADefaultButton, int AHelpCtx,
                                  const TInputCloseDialogProc &ACloseDialogProc,
                                  bool AModalAndSync) {
    TDialogForm *form = TDialogBuilder::MessageDialog(
        AMessage, ADialogType, AButtons, ADefaultButton, AHelpCtx, ACloseDialogProc, false);
    // A failed build still answers the caller, with mrCancel, so a flow waiting on the callback
    // gets a result.
    if (form == nullptr) {
        if (ACloseDialogProc) {
            ACloseDialogProc(mrCancel);
        }
        return;
    }
    Show(form, AModalAndSync);
}

void TDialogHelper::MessageDialog(const QString &AMessage, TMsgDlgType ADialogType,
                                  TMsgDlgButtons AButtons, TMsgDlgBtn ADefaultButton, int AHelpCtx,
                                  const TInputCloseDialogEvent &ACloseDialogEvent,
                                  QObject *AContext, bool AModalAndSync) {
    MessageDialog(
        AMessage, ADialogType, AButtons, ADefaultButton, AHelpCtx,
        [ACloseDialogEvent, AContext](TModalResult AResult) {
            if (ACloseDialogEvent) {
                ACloseDialogEvent(AContext, AResult);
            }
        },
        AModalAndSync);
}

// The builder's throws for empty or too few defaults reach the caller; only a later failure takes
// the mrCancel path, which hands back the defaults trimmed to one per prompt.
void TDialogHelper::InputQuery(const QString &ACaption, const QStringList &APrompts,
                               const QStringList &ADefaultValues,
                               const TInputCloseQueryProc &ACloseQueryProc, bool AModalAndSync) {
    TDialogForm *form =
        TDialogBuilder::InputQuery(ACaption, APrompts, ADefaultValues, ACloseQueryProc);
    if (form == nullptr) {
        if (ACloseQueryProc) {
            ACloseQueryProc(mrCancel, ADefaultValues.mid(0, APrompts.size()));
        }
        return;
    }
    Show(form, AModalAndSync);
}

void TDialogHelper::InputQuery(const QString &ACaption, const QStringList &APrompts,
                               const QStringList &ADefaultValues,
                               const TInputCloseQueryWithResultEvent &ACloseDialogEvent,
                               QObject *AContext, bool AModalAndSync) {
    // Wraps the event as a procedure so both overloads share one path.
    InputQuery(
        ACaption, APrompts, ADefaultValues,
        [ACloseDialogEvent, AContext](TModalResult AResult, const QStringList &AValues) {
            if (ACloseDialogEvent) {
                ACloseDialogEvent(AContext, AResult, AValues);
            }
        },
        AModalAndSync);
}
