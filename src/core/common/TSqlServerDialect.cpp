/*
 * Translates SQLite-dialect SQL for the server. tokenize splits the text into tokens,
 * translateForServer cuts the list at each bare ';', and translateStatement rewrites one
 * statement's tokens in place before joining their texts into the output. Rewrites only replace or
 * clear token text, except that an ON CONFLICT clause is appended for INSERT OR IGNORE. Parameter
 * numbers and names build up in one TSqlServerText across every statement of the input, so a name
 * used in two statements keeps one number.
 */
#include "TSqlServerDialect.h"

#include <QList>

#include <algorithm>

namespace {

enum class Kind { Space, Comment, Quoted, Word, Number, Parameter, Named, Symbol };

struct Token {
  Kind kind;
  QString text;
};

bool isWordStart(QChar c) { return c.isLetter() || c == u'_'; }
// '$' may continue a word but not start one, so "$1" is read as a symbol followed by a number.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

QList<Token> tokenize(const QString& sql) {
  QList<Token> tokens;
  const qsizetype n = sql.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = sql.at(i);
    const qsizetype start = i;
    Kind kind = Kind::Symbol;
    if (c.isSpace()) {
      while (i < n && sql.at(i).isSpace()) ++i;
      kind = Kind::Space;
    } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
      while (i < n && sql.at(i) != u'\n') ++i;
      kind = Kind::Comment;
    } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
      const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
      i = end < 0 ? n : end + 2;
      kind = Kind::Comment;
    } else if (c == u'\'' || c == u'"' || c == u'`') {
      // A doubled quote inside stands for itself.
      ++i;
      // An unclosed quote runs to the end of the input; 'it''s' stays one token.
      while (i < n) {
        if (sql.at(i) == c) {
          if (i + 1 < n && sql.at(i + 1) == c) {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
      kind = Kind::Quoted;
    } else if (isWordStart(c)) {
      while (i < n && isWordChar(sql.at(i))) ++i;
      kind = Kind::Word;
    } else if (c.isDigit()) {
      while (i < n && (sql.at(i).isLetterOrNumber() || sql.at(i) == u'.')) ++i;
      kind = Kind::Number;
    } else if (c == u'?') {
      ++i;
      while (i < n && sql.at(i).isDigit()) ++i;
      kind = Kind::Parameter;
    } else if (c == u':' && i + 1 < n && isWordStart(sql.at(i + 1)) && (i == 0 || sql.at(i - 1) != u':')) {
      ++i;
      while (i < n && isWordChar(sql.at(i))) ++i;
      kind = Kind::Named;
    } else {
      ++i;
    }
    // Every character lands in exactly one token, so joining the texts rebuilds the input.
    tokens.append({kind, sql.mid(start, i - start)});
  }
  return tokens;
}

bool is(const Token* token, const char* word) {
  return token && token->kind == Kind::Word && token->text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isSymbol(const Token* token, char16_t symbol) {
  return token && token->kind == Kind::Symbol && token->text.size() == 1 && token->text.at(0) == symbol;
}

// One statement (no ';' inside), rewritten into out.
void translateStatement(QList<Token> tokens, TSqlServerText& result, QString& out) {
  // The significant tokens, by their place in tokens.
  QList<qsizetype> words;
  for (qsizetype i = 0; i < tokens.size(); ++i)
    if (tokens[i].kind != Kind::Space && tokens[i].kind != Kind::Comment) words << i;
  // word(k) is the k-th significant token, or null when out of range, which is and isSymbol treat
  // as no match.
  const auto word = [&](qsizetype k) -> Token* { return k >= 0 && k < words.size() ? &tokens[words[k]] : nullptr; };
  // A word that goes takes the blank before it along.
  const auto drop = [&](qsizetype k) {
    const qsizetype at = words[k];
    tokens[at].text.clear();
    if (at > 0 && tokens[at - 1].kind == Kind::Space) tokens[at - 1].text.clear();
  };

  bool onConflict = false;
  bool defining = false;
  if (is(word(0), "BEGIN") && (is(word(1), "IMMEDIATE") || is(word(1), "DEFERRED") || is(word(1), "EXCLUSIVE")))
    drop(1);
  if (is(word(0), "INSERT")) {
    qsizetype into = 1;
    if (is(word(1), "OR") && is(word(2), "IGNORE")) {
      drop(1);
      drop(2);
      onConflict = true;
      into = 3;
    } else if (is(word(1), "OR")) {
      // Other OR forms keep their words; only the table name is looked for one word later.
      into = 3;
    }
    // A quoted table name is not a Word, so insertTable stays empty and no RETURNING is added.
    if (is(word(into), "INTO") && word(into + 1) && word(into + 1)->kind == Kind::Word)
      result.insertTable = word(into + 1)->text.toLower();
  }
  // Testing word 2 also allows one word between CREATE and TABLE, as in CREATE TEMP TABLE.
  if ((is(word(0), "CREATE") && (is(word(1), "TABLE") || is(word(2), "TABLE"))) || (is(word(0), "ALTER") && is(word(1), "TABLE")))
    defining = true;

  for (qsizetype k = 0; k < words.size(); ++k) {
    Token& token = *word(k);
    if (token.kind == Kind::Parameter) {
      // A bare ? takes one past the highest number so far, and ?N takes N: "?, ?5, ?" becomes $1,
      // $5, $6.
      int number = token.text.size() > 1 ? token.text.mid(1).toInt() : result.parameters + 1;
      result.parameters = std::max(result.parameters, number);
      token.text = QStringLiteral("$%1").arg(number);
    } else if (token.kind == Kind::Named) {
      const QByteArray name = token.text.toUtf8();
      // An unseen name reads 0 and takes the next number; a name seen earlier, even in an earlier
      // statement, reuses its number.
      int number = result.names.value(name);
      if (number == 0) {
        number = result.parameters + 1;
        result.parameters = number;
        result.names.insert(name, number);
      }
      token.text = QStringLiteral("$%1").arg(number);
    } else if (is(&token, "IS")) {
      // SQLite's IS compares any two values, NULL included.
      const bool negated = is(word(k + 1), "NOT");
      const Token* operand = word(negated ? k + 2 : k + 1);
      // Keyword operands keep a plain IS. "a IS ?" becomes "a IS NOT DISTINCT FROM $1", and "a IS
      // NOT b" becomes "a IS DISTINCT FROM b" with NOT dropped.
      if (!is(operand, "NULL") && !is(operand, "TRUE") && !is(operand, "FALSE") && !is(operand, "DISTINCT") &&
          !is(operand, "UNKNOWN")) {
        token.text = negated ? QStringLiteral("IS DISTINCT FROM") : QStringLiteral("IS NOT DISTINCT FROM");
        if (negated) drop(k + 1);
      }
    } else if (is(&token, "rowid") && !isSymbol(word(k + 1), u'(')) {
      // The order rows were written in, for tables without a key of their own.
      token.text = QStringLiteral("ctid");
    } else if (token.kind == Kind::Word && isSymbol(word(k + 1), u'(')) {
      // Only a word followed by '(' is renamed, so a column named instr stays as it is.
      if (is(&token, "instr")) token.text = QStringLiteral("strpos");
      else if (is(&token, "ifnull")) token.text = QStringLiteral("coalesce");
    } else if (defining && token.kind == Kind::Word && word(k - 1) && word(k - 1)->kind != Kind::Symbol &&
               (isSymbol(word(k - 2), u'(') || isSymbol(word(k - 2), u',') || is(word(k - 2), "COLUMN"))) {
      // A column's type: the word after the column's name.
      if (is(&token, "INTEGER") && is(word(k + 1), "PRIMARY") && is(word(k + 2), "KEY") && is(word(k + 3), "AUTOINCREMENT")) {
        token.text = QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY");
        // PRIMARY KEY stays, so the column reads "id BIGINT GENERATED BY DEFAULT AS IDENTITY
        // PRIMARY KEY".
        drop(k + 3);
      } else if (is(&token, "INTEGER")) {
        token.text = QStringLiteral("BIGINT");
      } else if (is(&token, "BLOB")) {
        token.text = QStringLiteral("BYTEA");
      }
    }
  }
  // Trailing blanks stay after the clause that is added.
  qsizetype end = tokens.size();
  while (end > 0 && (tokens[end - 1].kind == Kind::Space || tokens[end - 1].kind == Kind::Comment)) --end;
  for (qsizetype i = 0; i < end; ++i) out += tokens[i].text;
  if (onConflict) out += QStringLiteral(" ON CONFLICT DO NOTHING");
  for (qsizetype i = end; i < tokens.size(); ++i) out += tokens[i].text;
}

}  // namespace

TSqlServerText translateForServer(const QString& sql) {
  TSqlServerText result;
  QString out;
  out.reserve(sql.size() + 32);
  QList<Token> statement;
  // A ';' inside quotes or a comment belongs to that token, so only a bare ';' symbol splits
  // statements.
  for (Token& token : tokenize(sql)) {
    if (isSymbol(&token, u';')) {
      translateStatement(std::move(statement), result, out);
      statement.clear();
      out += token.text;
    } else {
      statement.append(std::move(token));
    }
  }
  // The text after the last ';', possibly only blanks, passes through as a final statement.
  translateStatement(std::move(statement), result, out);
  result.sql = out.toUtf8();
  return result;
}
