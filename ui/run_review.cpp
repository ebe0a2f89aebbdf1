// The last run's result: kept from the end of a run's scan until the next run
// starts, offered for review by the "Review Links" button of the run's
// summary box (its default button when anything needs attention) and by the
// one in Step 3, and shown in the review window.
#include <QPushButton>

#include "ui/attention.h"
#include "ui/parvello_app.h"
#include "ui/review_window.h"
#include "ui/user_prompts.h"

namespace parvello {

void ParvelloApp::keep_run(LastRun run) {
  last_run_ = std::move(run);
  review_button->show();
}

void ParvelloApp::forget_run() {
  last_run_.reset();
  review_button->hide();
  // A window still open shows its own copy of the earlier run.
}

void ParvelloApp::show_run_summary(const QStringList& summary, const RunResult& result) {
  OfferingMessage message;
  message.title = "Processing Complete";
  message.text = summary.join(QLatin1Char('\n')).toStdString();
  message.attention = attention_lines(result.outcome, filing_pdf_var.get() ? result.filing : std::nullopt);
  message.kind = message.attention.empty() ? MessageKind::info : MessageKind::warning;
  message.offer = "Review Links";
  // What needs attention is what the review is for.
  message.offer_is_default = !message.attention.empty();
  if (prompts_.show_message_offering(message)) show_review_window();
}

void ParvelloApp::show_review_window() {
  if (!last_run_) return;
  if (review_window_) review_window_->close();
  review_window_ = new ReviewWindow(root.get(), *last_run_, prompts_, env_, open_url_, sizing_, screen_size);
  review_window_->show();
  review_window_->raise();
  review_window_->activateWindow();
}

}  // namespace parvello
