#include <QApplication>
#include <QtTest>

#include "registers/ui/fontes_associadas.hpp"
#include "registers/ui/loc_pessoa_am.hpp"
#include "registers/ui/relac_medida.hpp"
#include "registers/ui/relacionar_fonte.hpp"
#include "support/installation.hpp"
#include "support/message_boxes.hpp"

using namespace quirana;

namespace {

void fixture(db::Connection& db) {
  db.execute("INSERT INTO CADUNIMEDIDA (SIGLA, DESCRICAO) VALUES ('UN', 'Unidade')");
  db.execute("INSERT INTO CADUNIMEDIDA (SIGLA, DESCRICAO, TCEMT_COD) VALUES ('KG', 'Quilograma', '7')");
  db.execute("INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO, VINCODIGONOME) VALUES ('001', '100', 'Recursos Livres')");
  db.execute("INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO, VINCODIGONOME) VALUES ('002', '303', 'Saúde - 15%')");
  db.execute("INSERT INTO PR_FONTEPADRAO (FONTE, NOME_FONTE, PERM_DESDOBR) VALUES ('303', 'Saúde D''Oeste', 'S')");
  db.execute("INSERT INTO PR_FONTEPADRAO (FONTE, NOME_FONTE, PERM_DESDOBR) VALUES ('001', 'Livre', 'N')");
  db.execute("INSERT INTO PR_ORIGEM VALUES ('Tesouro', '01')");
  db.execute("INSERT INTO PR_APLICACAO VALUES ('02', 'Saúde')");
  db.execute("INSERT INTO PR_APLICACAO VALUES ('01', 'Livre')");
  db.execute("INSERT INTO PR_DESDOBRAMENTO VALUES ('00', 'Sem desdobramento')");
  db.execute("INSERT INTO PR_DETALHAMENTO VALUES ('00', 'Sem detalhamento')");
  db.execute("INSERT INTO PR_ASSOCIAFONTES (CODIGO, FONTE, ORIGEM, APLICACAO, DESDOBRAMENTO, DETALHAMENTO) "
             "VALUES (1303, '303', '01', '02', '00', '00')");
  db.execute("INSERT INTO PR_ASSOCIAFONTES (CODIGO, FONTE, ORIGEM, APLICACAO, DESDOBRAMENTO, DETALHAMENTO) "
             "VALUES (1001, '001', '01', '01', '00', '00')");
  db.execute("INSERT INTO PR_PESSOAAM (TIPODOC, DOC, NOME, ENDERECO, UF, CEP) "
             "VALUES (2, '11144477735', 'Ana D''Ávila', 'Rua A, 1', 'PR', '85000-000')");
  db.execute("INSERT INTO PR_PESSOAAM (TIPODOC, DOC, NOME, ENDERECO, UF, CEP, ENVIADO) "
             "VALUES (3, '11222333000181', 'Gráfica | Oeste', 'Av. B', 'PR', '85001-000', 'S')");
}

void screenshot(QWidget& w, const char* name) {
  if (const QByteArray dir = qgetenv("QUIRANA_SCREENSHOTS"); !dir.isEmpty())
    w.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}

std::string stored(testing::Installation& inst, const std::string& sql) { return inst.db().scalar(sql).asString(); }

void type(RegisterGrid* grid, int row, const std::string& column, const QString& text) {
  RecordSetModel* m = grid->records();
  QVERIFY(m->setData(m->index(row, m->sectionOf(column)), text, Qt::EditRole));
}

}  // namespace

class TestRegisterWindows : public QObject {
  Q_OBJECT
 private slots:
  void relacMedidaSavesRefusesAndCancels() {
    testing::Installation inst;
    fixture(inst.db());
    TFrmRelacMedida window(inst.dm());
    window.resize(700, 420);
    window.show();
    QCOMPARE(window.grid->model()->rowCount(), 2);
    QVERIFY(window.BtnOk->isEnabled() && window.BtnCancel->isEnabled());
    QCOMPARE(window.BtnOk->text(), QStringLiteral("&Salvar"));
    const int un = window.rows().find({"SIGLA"}, {"UN"}).value();
    type(window.grid, un, "TCEMT_COD", QStringLiteral("12"));
    screenshot(window, "TFrmRelacMedida");
    {
      MessageBoxes boxes;
      window.BtnOk->click();
      QCOMPARE(boxes.seen, QStringList{QStringLiteral(": Alteração Salva Com Sucesso!")});
    }
    QCOMPARE(stored(inst, "SELECT TCEMT_COD FROM CADUNIMEDIDA WHERE SIGLA = 'UN'"), std::string("12"));

    // Too long for the column: refused, said, kept on the screen.
    type(window.grid, un, "TCEMT_COD", QStringLiteral("12345"));
    {
      MessageBoxes boxes;
      window.BtnOk->click();
      QVERIFY(boxes.seen.size() >= 2);
      QCOMPARE(boxes.seen.last(), QStringLiteral("Erro: Erro ao Gravar o Registro!"));
    }
    QCOMPARE(window.rows().text(un, "TCEMT_COD"), std::string("12345"));
    QCOMPARE(stored(inst, "SELECT TCEMT_COD FROM CADUNIMEDIDA WHERE SIGLA = 'UN'"), std::string("12"));
    window.BtnCancel->click();
    QCOMPARE(window.rows().text(window.rows().find({"SIGLA"}, {"UN"}).value(), "TCEMT_COD"), std::string("12"));
  }

  void relacionarFonteRelatesMarksAndSaves() {
    testing::Installation inst;
    fixture(inst.db());
    TFrmRelacionarFonte window(inst.dm());
    window.resize(1000, 560);
    window.show();
    QCOMPARE(window.grid->model()->rowCount(), 2);
    window.EdDescricao->setText(QStringLiteral("saúde"));
    QCOMPARE(window.grid->model()->rowCount(), 1);
    window.grid->selectRow(0);
    window.pick = [](TFrmPR_FontesAssociadas& list) {
      list.EdFonte->setText(QStringLiteral("303"));  // already three digits
      list.EdFonte->editingFinished();
      list.search();
      if (list.grid->model()->rowCount() != 1) return false;
      list.BtnOk->click();
      return list.result() == QDialog::Accepted;
    };
    QTest::keyClick(window.grid, Qt::Key_F2);
    QCOMPARE(window.rows().text(0, "VINCODIGO_TCE2"), std::string("1303"));
    QVERIFY(window.LblDetalhe->text().contains(QStringLiteral("Fonte: 303 - Saúde D'Oeste")));
    type(window.grid, 0, "TIPOREENVIO", QStringLiteral("2013"));
    {
      MessageBoxes boxes;
      QVERIFY(!window.grid->records()->setData(
          window.grid->records()->index(0, window.grid->records()->sectionOf("TIPOREENVIO")), QStringLiteral("2012"),
          Qt::EditRole));
      QCOMPARE(boxes.seen.size(), 1);
      QVERIFY(boxes.seen.first().startsWith(QStringLiteral("Aviso: \"2012\" não é um valor aceito")));
    }
    window.EdDescricao->clear();
    {
      MessageBoxes boxes;
      boxes.answers << QStringLiteral("Sim");
      window.CkTodos->click();
      QCOMPARE(boxes.seen.size(), 1);
      QVERIFY(boxes.seen.first().startsWith(QStringLiteral("IMPORTANTE: Você está prestes")));
    }
    screenshot(window, "TFrmRelacionarFonte");
    {
      MessageBoxes boxes;
      window.BtnOk->click();
      QCOMPARE(boxes.seen, QStringList{QStringLiteral(": Alteração Salva Com Sucesso!")});
    }
    QCOMPARE(stored(inst, "SELECT VINCODIGO_TCE2 || '/' || TIPOREENVIO FROM VINCODIGO WHERE VINGRUPO = '002'"),
             std::string("1303/2013"));
    QCOMPARE(stored(inst, "SELECT COUNT(*) FROM VINCODIGO WHERE ENVIADO_TCE = 'S'"), std::string("2"));

    // "&Voltar" drops what was not saved.
    window.grid->selectRow(0);
    window.grid->clicked(window.grid->records()->index(0, 0));
    window.BtnCancel->click();
    QCOMPARE(stored(inst, "SELECT COUNT(*) FROM VINCODIGO WHERE ENVIADO_TCE = 'S'"), std::string("2"));
  }

  void fontesAssociadasSearchesWithTypedText() {
    testing::Installation inst;
    fixture(inst.db());
    TFrmPR_FontesAssociadas list(inst.dm());
    list.show();
    QCOMPARE(list.grid->model()->rowCount(), 2);
    QCOMPARE(list.rows().text(0, "FONTE"), std::string("001"));
    screenshot(list, "TFrmPR_FontesAssociadas");
    list.EdDescricao->setText(QStringLiteral("d'oeste"));
    list.search();
    QCOMPARE(list.EdDescricao->text(), QStringLiteral(";d'oeste"));
    QCOMPARE(list.grid->model()->rowCount(), 1);
    list.search();
    QCOMPARE(list.EdDescricao->text(), QStringLiteral(";;d'oeste"));
    QCOMPARE(list.grid->model()->rowCount(), 1);
    list.EdDescricao->clear();
    list.EdCodigo->setText(QStringLiteral("1001"));
    list.search();
    QCOMPARE(list.rows().text(0, "NOME_FONTE"), std::string("Livre"));
    QTest::keyClick(list.grid, Qt::Key_Return);
    QCOMPARE(list.result(), int(QDialog::Accepted));
    QCOMPARE(list.chosenText("CODIGO"), std::string("1001"));
  }

  void locPessoaFiltersAndHandsBackTheChoice() {
    testing::Installation inst;
    fixture(inst.db());
    TFrmLocPessoaAM dialog(inst.dm());
    dialog.show();
    QCOMPARE(dialog.grid->model()->rowCount(), 2);
    dialog.EdPesquisa->setText(QStringLiteral("111"));
    QCOMPARE(dialog.grid->model()->rowCount(), 1);
    dialog.CbLocalizar->setCurrentIndex(1);
    dialog.EdPesquisa->setText(QStringLiteral("d'ávila"));
    QCOMPARE(dialog.grid->model()->rowCount(), 1);
    dialog.EdPesquisa->setText(QStringLiteral("|"));
    QCOMPARE(dialog.rows().text(0, "DOC"), std::string("11222333000181"));
    dialog.EdPesquisa->clear();
    QCOMPARE(dialog.grid->model()->rowCount(), 2);
    screenshot(dialog, "TFrmLocPessoaAM");
    dialog.EdPesquisa->setText(QStringLiteral("gráf"));
    dialog.grid->doubleClicked(dialog.grid->records()->index(0, 1));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.chosenText("DOC"), std::string("11222333000181"));
    QCOMPARE(dialog.chosenText("TIPODOC"), std::string("3"));
  }
};

QTEST_MAIN(TestRegisterWindows)
#include "test_register_windows.moc"
