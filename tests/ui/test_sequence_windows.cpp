/*
 * Drives the sequence windows through Qt Test against a fresh test installation, checking what
 * each window shows and what it writes to the database. Each slot builds its own Installation,
 * seeds rows, opens a window and clicks through it. Message boxes opened inside a click block that
 * click, so answerNextBox must be armed before it and answers them from the event loop. A window
 * is saved as an image only when a screenshot directory is set in the environment.
 */
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>

#include "sequencing/sequence_lock.hpp"
#include "sequencing/ui/sequence_manager_window.hpp"
#include "sequencing/ui/sequence_windows.hpp"
#include "support/installation.hpp"

using namespace quirana;

namespace {

// Waits for the next message box, notes its text and presses the button.
void answerNextBox(QString& text, const QString& press) {
  // The lambda lives in a shared_ptr and captures that pointer, so each retry can reschedule the
  // same function; setting it to nullptr at the end breaks that self-reference. The caller's
  // string is captured by reference and must outlive the box.
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [&text, press, poll] {
    // The box only appears inside the nested loop that a click starts, so this polls the active
    // modal widget every 5 ms until a visible QMessageBox is there.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) {
      QTimer::singleShot(5, *poll);
      return;
    }
    // Recorded as "title: text", which is the form the tests compare, e.g. "Informação: Salvo com
    // sucesso!".
    text = box->windowTitle() + ": " + box->text();
    for (QAbstractButton* b : box->buttons())
      if (b->text() == press || press.isEmpty()) {
        b->click();
        break;
      }
    *poll = nullptr;
  };
  // A zero delay defers the first poll to the event loop, which the next modal box runs; that is
  // why the call must come before the click.
  QTimer::singleShot(0, *poll);
}

// Seeds one entity with code 3101, one account and two diary entries whose numbers run against
// their dates. Entry 9002 is dated 09/01, a day before 9001, which the update test depends on.
void fixture(db::Connection& db) {
  db.execute("INSERT INTO CADCLI (MEXER) VALUES (2013)");
  db.execute("INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP) VALUES (1, 'Prefeitura', 1, 3101)");
  db.execute("INSERT INTO CONPLA_TCE (BALCO) VALUES ('111110100')");
  db.execute("INSERT INTO CONDIA_TCE (SEQUENCIA, DATAE, IE, BALCO, DEBIT, UG) VALUES (9002, '2013-01-09', 2, '111110100', 1, 1)");
  db.execute("INSERT INTO CONDIA_TCE (SEQUENCIA, DATAE, IE, BALCO, DEBIT, UG) VALUES (9001, '2013-01-10', 2, '111110100', 1, 1)");
}

// Nothing is written unless QUIRANA_SCREENSHOTS is non-empty; the file is named after the window
// class.
void screenshot(QWidget& w, const char* name) {
  if (const QByteArray dir = qgetenv("QUIRANA_SCREENSHOTS"); !dir.isEmpty())
    w.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}

}  // namespace

class TestSequenceWindows : public QObject {
  Q_OBJECT
 private slots:
  void managerChangesAndCancels() {
    testing::Installation inst;
    db::Connection& db = inst.db();
    // CADCLI holds the CGC with punctuation and TABEMPRESA holds digits only; entity grid column 3
    // is expected to show the digits-only form.
    db.execute("INSERT INTO CADCLI (MEXER, CGC) VALUES (2013, '76.123.456/0001-00')");
    db.execute("INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CODAUDESP, CGC) VALUES (1, 'PREFEITURA', 1, 3101, "
               "'76123456000100')");
    db.execute("INSERT INTO CONPLA_TCE (BALCO) VALUES ('111110100')");
    // SEQ_ORDCRO 25 on a January entry is what the sequence grid shows for month 01 in row 1,
    // before any register value exists.
    db.execute("INSERT INTO CONDIA_TCE (SEQUENCIA, DATAE, IE, BALCO, DEBIT, UG, SEQ_ORDCRO) "
               "VALUES (9001, '2013-01-10', 2, '111110100', 1, 1, 25)");
    // Reads the register value for entity 3101, a two-digit month and the diary kind; the test
    // expects 0 before anything is confirmed.
    const auto stored = [&db](const char* mes) {
      return db.scalar("SELECT ULTSEQ FROM PR_SEQGERENCIA WHERE IDPESSOA = 3101 AND MES = ? "
                       "AND TABELA = 'DIARIOCONTABILIDADE'",
                       {mes})
          .asInt();
    };

    TFrmSeqGerencia window(inst.dm());
    window.show();
    QCOMPARE(window.GridEntidades->rowCount(), 1);
    QCOMPARE(window.GridEntidades->item(0, 3)->text(), QStringLiteral("76123456000100"));
    QCOMPARE(window.GridTabelas->rowCount(), 15);
    QCOMPARE(window.LblTrava->text(), QStringLiteral("Trava não Utilizada."));
    QCOMPARE(window.GridSeq->rowCount(), 13);
    QCOMPARE(window.GridSeq->item(1, 1)->text(), QStringLiteral("01"));
    QCOMPARE(window.GridSeq->item(1, 0)->data(Qt::EditRole).toLongLong(), 25);
    QVERIFY(!(window.GridSeq->item(1, 1)->flags() & Qt::ItemIsEditable));

    // A change, then "Cancela&r": nothing reaches the register.
    window.GridSeq->item(2, 0)->setData(Qt::EditRole, 130);
    // QTRY lets the edit settle through the event loop before it is checked.
    QTRY_COMPARE(window.GridSeq->item(2, 0)->data(Qt::EditRole).toLongLong(), 130);
    QCOMPARE(stored("02"), 0);
    screenshot(window, "TFrmSeqGerencia");
    // Cancelling puts row 2 back to 0 and leaves the register untouched.
    window.BtnCancelar->click();
    QCOMPARE(window.GridSeq->item(2, 0)->data(Qt::EditRole).toLongLong(), 0);
    QCOMPARE(stored("02"), 0);

    // A change confirmed: the register holds what the window showed.
    window.GridSeq->item(2, 0)->setData(Qt::EditRole, 131);
    QTRY_COMPARE(window.GridSeq->item(2, 0)->data(Qt::EditRole).toLongLong(), 131);
    QString seen;
    answerNextBox(seen, QString());
    window.BtnConfirmar->click();
    QCOMPARE(seen, QStringLiteral("Informação: Salvo com sucesso!"));
    QCOMPARE(stored("02"), 131);
    QCOMPARE(window.GridSeq->item(2, 0)->data(Qt::EditRole).toLongLong(), 131);

    // Another kind in the list shows its own months.
    window.GridTabelas->selectRow(9);
    QCOMPARE(window.GridTabelas->item(9, 0)->text(), QStringLiteral("PAGAMENTO"));
    QCOMPARE(window.GridSeq->rowCount(), 13);
    QCOMPARE(window.GridSeq->item(2, 0)->data(Qt::EditRole).toLongLong(), 0);
  }

  void updateWindowNumbersTheCheckedKinds() {
    testing::Installation inst;
    fixture(inst.db());
    TFrmAtualizaViewliq window(inst.dm());
    window.resize(760, 420);
    window.show();
    QTRY_COMPARE(window.CbEntidade->count(), 1);
    QCOMPARE(window.CbEntidade->currentText(), QStringLiteral("001 - PREFEITURA"));
    QCOMPARE(window.LblTrava->text(), QStringLiteral("Trava não Utilizada."));
    // CkTipos maps kind ids to boxes. Kind "8" starts unchecked, and CkTodos checks or clears
    // every box.
    QVERIFY(!window.CkTipos.at("8")->isChecked());
    window.CkTodos->setChecked(true);
    for (const auto& [id, box] : window.CkTipos) QVERIFY(box->isChecked());
    screenshot(window, "TFrmAtualizaViewliq");
    window.CkTodos->setChecked(false);
    for (const auto& [id, box] : window.CkTipos) QVERIFY(!box->isChecked());
    window.CkTipos.at("8")->setChecked(true);

    // The run is asynchronous. The button is disabled at once, and runFinished is awaited for up
    // to 20 s before the box text and the renumbering are checked.
    QSignalSpy finished(&window, &TFrmAtualizaViewliq::runFinished);
    QString seen;
    answerNextBox(seen, QString());
    window.BtnExecutar->click();
    QVERIFY(!window.BtnExecutar->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
    QCOMPARE(seen, QStringLiteral("OK: Atualização de Códigos Realizada com Sucesso"));
    QVERIFY(window.BtnExecutar->isEnabled());
    // The renumbering follows date order: 9002 (09/01) gets 1 and 9001 (10/01) gets 2.
    QCOMPARE(inst.db().scalar("SELECT SEQ_ORDCRO FROM CONDIA_TCE WHERE SEQUENCIA = 9002").asInt(), int64_t{1});
    QCOMPARE(inst.db().scalar("SELECT SEQ_ORDCRO FROM CONDIA_TCE WHERE SEQUENCIA = 9001").asInt(), int64_t{2});
  }

  void lockWindowMovesTheLock() {
    testing::Installation inst;
    fixture(inst.db());
    TFrmTrava window(inst.dm());
    window.show();
    QCOMPARE(window.CbMes->currentText(), QStringLiteral("Não Utiliza"));
    screenshot(window, "TFrmTrava");
    // Index 0 is "Não Utiliza" and index 3 is March. With year 2013 from CADCLI, the question
    // names 31/03/2013.
    window.CbMes->setCurrentIndex(3);
    QString question, saved;
    answerNextBox(question, QStringLiteral("Sim"));
    // The second answer is armed 50 ms later so that it does not catch the question box, which the
    // first poller answers with "Sim".
    QTimer::singleShot(50, [&] { answerNextBox(saved, QString()); });
    window.confirm();
    QCOMPARE(question, QStringLiteral("Aviso: Deseja realmente travar a geração de sequências até a data 31/03/2013"));
    QTRY_COMPARE(saved, QStringLiteral("Aviso: Salvo com Sucesso"));
    QCOMPARE(window.CbMes->currentText(), QStringLiteral("03 - Março"));

    // Moving it back asks for the key; a wrong one changes nothing.
    int challenge = -1;
    // Moving the lock to an earlier month calls prompt with a challenge. The stub records it and
    // returns a fixed wrong key in place of the release dialog.
    window.prompt = [&](int c) {
      challenge = c;
      return std::optional<std::string>("00000000");
    };
    window.CbMes->setCurrentIndex(1);
    QString refused;
    answerNextBox(refused, QString());
    window.confirm();
    QCOMPARE(refused, QStringLiteral("Aviso: Chave Inválida!!!"));
    QVERIFY(challenge >= 0);
    QCOMPARE(window.CbMes->currentText(), QStringLiteral("03 - Março"));
  }

  void releaseWindowTypesUpperCase() {
    // The release dialog shows the id it is given, turns typed letters into capitals and hides
    // them as a password.
    TFrmSenhaTrava window(4711);
    window.show();
    QCOMPARE(window.LblId->text(), QStringLiteral("ID de Liberação da Trava de Sequências: 4711"));
    QTest::keyClicks(window.EdChave, QStringLiteral("abc"));
    QCOMPARE(window.EdChave->text(), QStringLiteral("ABC"));
    QCOMPARE(window.EdChave->echoMode(), QLineEdit::Password);
    screenshot(window, "TFrmSenhaTrava");
  }
};

QTEST_MAIN(TestSequenceWindows)
#include "test_sequence_windows.moc"
