#include "TScriptedPrompter.h"

#include <gtest/gtest.h>

TScriptedPrompter& TScriptedPrompter::expect(const QString& textPart, Reply reply) {
  mScript.append({textPart, false, false, {}, reply, -1});
  return *this;
}

TScriptedPrompter& TScriptedPrompter::expectChoice(const QString& textPart, int index) {
  mScript.append({textPart, true, false, {}, Reply::Cancel, index});
  return *this;
}

TScriptedPrompter& TScriptedPrompter::expectText(const QString& textPart, const QString& answer) {
  mScript.append({textPart, false, true, answer, Reply::Cancel, -1});
  return *this;
}

TScriptedPrompter::~TScriptedPrompter() {
  for (const Step& step : mScript)
    ADD_FAILURE() << "Expected question never asked: " << step.textPart.toStdString();
}

TPrompter::Reply TScriptedPrompter::show(const TPrompt& prompt) {
  mShown.append(prompt.text);
  if (prompt.kind != TPrompt::Kind::Confirmation) {
    mMessages.append(prompt.text);
    return Reply::Ok;
  }
  if (mScript.isEmpty() || mScript.first().choice || mScript.first().typed ||
      !prompt.text.contains(mScript.first().textPart)) {
    ADD_FAILURE() << "Unexpected question: " << prompt.text.toStdString()
                  << (mScript.isEmpty() ? std::string()
                                        : " (expected: " + mScript.first().textPart.toStdString() + ")");
    return Reply::Cancel;
  }
  return mScript.takeFirst().reply;
}

int TScriptedPrompter::showChoice(const QString&, const QString& text, const QStringList&, int) {
  mShown.append(text);
  if (mScript.isEmpty() || !mScript.first().choice || !text.contains(mScript.first().textPart)) {
    ADD_FAILURE() << "Unexpected choice: " << text.toStdString();
    return -1;
  }
  return mScript.takeFirst().index;
}

QString TScriptedPrompter::showText(const QString&, const QString& text) {
  mShown.append(text);
  if (mScript.isEmpty() || !mScript.first().typed || !text.contains(mScript.first().textPart)) {
    ADD_FAILURE() << "Unexpected text question: " << text.toStdString();
    return {};
  }
  return mScript.takeFirst().answer;
}
