#include "base/Prompter.h"

// Records every question, then answers from the queue in order, and with the default once the
// queue is empty.
bool ScriptedPrompter::ask(int type, const QString &text) {
  m_questions.append({type, text});
  if (!m_answers.isEmpty())
    return m_answers.takeFirst();
  return m_default;
}
