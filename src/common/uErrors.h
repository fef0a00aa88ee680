#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// Errors the program raises for the operator: the message is what the error dialog shows.
class Exception : public std::exception {
public:
    explicit Exception(QString AMessage);

    const QString &Message() const noexcept { return FMessage; }
    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// A text that should have been a number was not one.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// The local database refused an operation.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// Text of any exception, for the operator.
QString ExceptionMessage(const std::exception &AError);
