#include "TPrompter.h"

void TPrompter::information(const QString& text, const QString& title) {
  show({TPrompt::Kind::Information, title, text, TPrompt::Ok, TModalResult::Yes, false});
}

void TPrompter::warning(const QString& text, const QString& title) {
  show({TPrompt::Kind::Warning, title, text, TPrompt::Ok, TModalResult::Yes, false});
}

void TPrompter::error(const QString& text, const QString& title) {
  show({TPrompt::Kind::Error, title, text, TPrompt::Ok, TModalResult::Yes, false});
}

TModalResult TPrompter::confirm(const QString& text, int buttons, const QString& allKey,
                                const QString& title, TModalResult defaultAnswer, bool personOnly) {
  if (!allKey.isEmpty()) {
    if (mAllAnswered.contains(allKey)) return TModalResult::Yes;
    buttons |= TPrompt::All;
  } else {
    buttons &= ~TPrompt::All;
  }
  switch (show({TPrompt::Kind::Confirmation, title, text, buttons, defaultAnswer, personOnly})) {
    case Reply::All:
      if (!allKey.isEmpty()) mAllAnswered.insert(allKey);
      return TModalResult::Yes;
    case Reply::Ok:
    case Reply::Yes:
      return TModalResult::Yes;
    case Reply::No:
      return TModalResult::No;
    case Reply::Cancel:
      break;
  }
  return TModalResult::Cancel;
}

bool TPrompter::confirmDeletion(const QString& text, const QString& title) {
  return show({TPrompt::Kind::Confirmation, title, text, TPrompt::Yes | TPrompt::No, TModalResult::No, true}) ==
         Reply::Yes;
}

TModalResult TPrompter::offer(const QString& text, const QString& brief) {
  switch (showOffer(
      {TPrompt::Kind::Confirmation, {}, text, TPrompt::Yes | TPrompt::No, TModalResult::Yes, false}, brief)) {
    case Reply::Ok:
    case Reply::Yes:
    case Reply::All:
      return TModalResult::Yes;
    case Reply::No:
      return TModalResult::No;
    case Reply::Cancel:
      break;
  }
  return TModalResult::Cancel;
}

int TPrompter::choose(const QString& text, const QStringList& options, int defaultIndex,
                      const QString& title) {
  const int index = showChoice(title, text, options, defaultIndex);
  return index >= 0 && index < options.size() ? index : -1;
}
