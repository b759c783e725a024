// The print preview of a prepared report, from which the operator prints
// (the system's print dialog also prints to a PDF file) or saves a PDF.
#pragma once

#include <QString>
#include <QWidget>

namespace vorna {

namespace report {
class PreparedReport;
}

// Shows the preview modally; returns when the operator closes it.
void ShowReportPreview(QWidget* parent, const report::PreparedReport& report, const QString& title);

// The name of the preview's action that saves the report as a PDF file.
inline const char* kSavePdfAction = "acSalvaPdf";

}  // namespace vorna
