/*
 * Builds a TPrompt for each kind of question and hands it to the front end's show, showOffer or
 * showChoice, then maps the Reply back to a TModalResult. confirm remembers the keys answered
 * "All" during the current command, so later questions with the same key return Yes without a box.
 */
#include "TPrompter.h"

namespace {

// All and Ok count as Yes; closing the box counts as Cancel.
TModalResult resultOf(TPrompter::Reply reply) {
  switch (reply) {
    case TPrompter::Reply::All:
    case TPrompter::Reply::Ok:
    case TPrompter::Reply::Yes:
      return TModalResult::Yes;
    case TPrompter::Reply::No:
      return TModalResult::No;
    case TPrompter::Reply::Cancel:
      break;
  }
  return TModalResult::Cancel;
}

}  // namespace

void TPrompter::information(const QString& text, const QString& title) {
  show({TPrompt::Kind::Information, title, text, TPrompt::Ok, TModalResult::Yes, false});
}

void TPrompter::warning(const QString& text, const QString& title) {
  show({TPrompt::Kind::Warning, title, text, TPrompt::Ok, TModalResult::Yes, false});
}

void TPrompter::error(const QString& text, const QString& title) {
  show({TPrompt::Kind::Error, title, text, TPrompt::Ok, TModalResult::Yes, false});
}

TModalResult TPrompter::confirm(const QString& text, int buttons, const QString& allKey, const QString& title,
                                TModalResult defaultAnswer, bool personOnly) {
  // An "All" button is offered only when there is a key to remember the answer under; without a
  // key it is stripped even if the caller asked for it.
  if (!allKey.isEmpty()) {
    if (mAllAnswered.contains(allKey)) return TModalResult::Yes;
    buttons |= TPrompt::All;
  } else {
    buttons &= ~TPrompt::All;
  }
  const Reply reply = show({TPrompt::Kind::Confirmation, title, text, buttons, defaultAnswer, personOnly});
  if (reply == Reply::All && !allKey.isEmpty()) mAllAnswered.insert(allKey);
  return resultOf(reply);
}

bool TPrompter::confirmDeletion(const QString& text, const QString& title) {
  // The reply is compared with Yes directly rather than through resultOf, so an All or Ok reply
  // never counts as consent.
  return show({TPrompt::Kind::Confirmation, title, text, TPrompt::Yes | TPrompt::No, TModalResult::No,
               true}) == Reply::Yes;
}

TModalResult TPrompter::offer(const QString& text, const QString& brief) {
  return resultOf(showOffer(
      {TPrompt::Kind::Confirmation, {}, text, TPrompt::Yes | TPrompt::No, TModalResult::Yes, false}, brief));
}

int TPrompter::choose(const QString& text, const QStringList& options, int defaultIndex,
                      const QString& title) {
  const int index = showChoice(title, text, options, defaultIndex);
  // An index outside the option list counts as cancelled and gives -1.
  return index >= 0 && index < options.size() ? index : -1;
}
