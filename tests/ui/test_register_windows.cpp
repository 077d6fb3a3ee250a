/*
 * Exercises the register windows one at a time on a fresh installation seeded by fixture. Each
 * test shows a window, edits through its grid model or fields, and presses its buttons. It then
 * compares both what the screen shows and what the database stores. testing::Boxes, scoped around
 * each action, captures message boxes as title|text entries, and its answers list names the
 * buttons to press. Screenshots are written only when QUIRANA_SCREENSHOTS names a folder. Several
 * fixture values hold a quote or a vertical bar to check that such names are stored and searched
 * intact.
 */
#include <QApplication>
#include <QHeaderView>
#include <QtTest>

#include "registers/ui/fontes_associadas.hpp"
#include "registers/ui/lei_ato.hpp"
#include "registers/ui/loc_pessoa_am.hpp"
#include "registers/ui/orgao_oficial.hpp"
#include "registers/ui/pessoa_am.hpp"
#include "registers/ui/relac_medida.hpp"
#include "registers/ui/relacionar_fonte.hpp"
#include "support/installation.hpp"
#include "support/window_test.hpp"

using namespace quirana;

namespace {

// Seeds two measure units, one with TCEMT_COD set, and two VINCODIGO rows in groups 001 and 002.
// It adds two default sources, 303 and 001, with the rows their associations 1303 and 1001 point
// to, and two people. Doubled quotes inside SQL literals store a single quote.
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
  // ENVIADO is 'S' only for this person, and pessoaAM's delete check expects this person to be
  // refused.
  db.execute("INSERT INTO PR_PESSOAAM (TIPODOC, DOC, NOME, ENDERECO, UF, CEP, ENVIADO) "
             "VALUES (3, '11222333000181', 'Gráfica | Oeste', 'Av. B', 'PR', '85001-000', 'S')");
}

// Saves a grab of the widget as name.png in the folder given by QUIRANA_SCREENSHOTS. Nothing is
// written when the variable is unset or empty.
void screenshot(QWidget& w, const char* name) {
  if (const QByteArray dir = qgetenv("QUIRANA_SCREENSHOTS"); !dir.isEmpty())
    w.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}

// Runs a query returning one value and gives it as text, so counts and joined columns are compared
// as strings such as "2".
std::string stored(testing::Installation& inst, const std::string& sql) { return inst.db().scalar(sql).asString(); }

// Edits a cell the way the grid's editor would, through setData with EditRole on the model. The
// test fails if the model refuses the value.
void type(RegisterGrid* grid, int row, const std::string& column, const QString& text) {
  RecordSetModel* m = grid->records();
  QVERIFY(m->setData(m->index(row, m->sectionOf(column)), text, Qt::EditRole));
}

}  // namespace

class TestRegisterWindows : public QObject {
  Q_OBJECT
 private slots:
  // Setting UN's code to 12 and saving stores 12. A five-character value is refused with an error
  // box, stays in the grid while the database keeps 12, and Cancel reloads the stored value.
  void relacMedidaSavesRefusesAndCancels() {
    testing::Installation inst;
    fixture(inst.db());
    TFrmRelacMedida window(inst.dm());
    window.resize(700, 420);
    window.show();
    QCOMPARE(window.grid->model()->rowCount(), 2);
    QVERIFY(window.BtnOk->isEnabled() && window.BtnCancel->isEnabled());
    QCOMPARE(window.BtnOk->text(), QStringLiteral("&Salvar"));
    // Rows are found by their SIGLA rather than a fixed index, so the grid's ordering does not
    // matter.
    const int un = window.rows().find({"SIGLA"}, {"UN"}).value();
    type(window.grid, un, "TCEMT_COD", QStringLiteral("12"));
    screenshot(window, "TFrmRelacMedida");
    {
      testing::Boxes boxes;
      window.BtnOk->click();
      QCOMPARE(boxes.texts, QStringList{QStringLiteral("|Alteração Salva Com Sucesso!")});
    }
    QCOMPARE(stored(inst, "SELECT TCEMT_COD FROM CADUNIMEDIDA WHERE SIGLA = 'UN'"), std::string("12"));

    // Too long for the column: refused, said, kept on the screen.
    type(window.grid, un, "TCEMT_COD", QStringLiteral("12345"));
    {
      testing::Boxes boxes;
      window.BtnOk->click();
      // More than one box appears here; only the last, the error, is checked.
      QVERIFY(boxes.texts.size() >= 2);
      QCOMPARE(boxes.texts.last(), QStringLiteral("Erro|Erro ao Gravar o Registro!"));
    }
    QCOMPARE(window.rows().text(un, "TCEMT_COD"), std::string("12345"));
    QCOMPARE(stored(inst, "SELECT TCEMT_COD FROM CADUNIMEDIDA WHERE SIGLA = 'UN'"), std::string("12"));
    window.BtnCancel->click();
    QCOMPARE(window.rows().text(window.rows().find({"SIGLA"}, {"UN"}).value(), "TCEMT_COD"), std::string("12"));
  }

  // A description filter narrows the grid. F2 opens the source list, where pick chooses
  // association 1303. TIPOREENVIO accepts 2013 and refuses 2012 with a warning. Marking all is
  // confirmed, and saving stores 1303/2013 with both rows sent. Voltar then leaves the stored
  // marks as they were.
  void relacionarFonteRelatesMarksAndSaves() {
    testing::Installation inst;
    fixture(inst.db());
    TFrmRelacionarFonte window(inst.dm());
    window.resize(1000, 560);
    window.show();
    QCOMPARE(window.grid->model()->rowCount(), 2);
    window.EdDescricao->setText(QStringLiteral("saúde"));
    // Lower-case saúde matches only group 002, Saúde - 15%, so the filter ignores case and keeps
    // accents.
    QCOMPARE(window.grid->model()->rowCount(), 1);
    window.grid->selectRow(0);
    // pick drives the list dialog the window opens: it types 303, searches, and accepts only when
    // exactly one row remains. Its result tells the window whether a choice was made.
    window.pick = [](TFrmPR_FontesAssociadas& list) {
      list.EdFonte->setText(QStringLiteral("303"));  // already three digits
      // editingFinished is emitted by hand because setText alone does not emit it.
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
      testing::Boxes boxes;
      // A refused value makes setData return false and raises exactly one warning box.
      QVERIFY(!window.grid->records()->setData(
          window.grid->records()->index(0, window.grid->records()->sectionOf("TIPOREENVIO")), QStringLiteral("2012"),
          Qt::EditRole));
      QCOMPARE(boxes.texts.size(), 1);
      QVERIFY(boxes.texts.first().startsWith(QStringLiteral("Aviso|\"2012\" não é um valor aceito")));
    }
    window.EdDescricao->clear();
    {
      testing::Boxes boxes;
      boxes.answers << QStringLiteral("Sim");
      // Marking all asks for confirmation first; answering Sim lets the marks apply.
      window.CkTodos->click();
      QCOMPARE(boxes.texts.size(), 1);
      QVERIFY(boxes.texts.first().startsWith(QStringLiteral("IMPORTANTE|Você está prestes")));
    }
    screenshot(window, "TFrmRelacionarFonte");
    {
      testing::Boxes boxes;
      window.BtnOk->click();
      QCOMPARE(boxes.texts, QStringList{QStringLiteral("|Alteração Salva Com Sucesso!")});
    }
    QCOMPARE(stored(inst, "SELECT VINCODIGO_TCE2 || '/' || TIPOREENVIO FROM VINCODIGO WHERE VINGRUPO = '002'"),
             std::string("1303/2013"));
    // CkTodos marked both VINCODIGO rows, so both are stored as sent.
    QCOMPARE(stored(inst, "SELECT COUNT(*) FROM VINCODIGO WHERE ENVIADO_TCE = 'S'"), std::string("2"));

    // "&Voltar" drops what was not saved.
    window.grid->selectRow(0);
    // A click on row 0 after saving, then Voltar: the count of sent rows stays at two.
    window.grid->clicked(window.grid->records()->index(0, 0));
    window.BtnCancel->click();
    QCOMPARE(stored(inst, "SELECT COUNT(*) FROM VINCODIGO WHERE ENVIADO_TCE = 'S'"), std::string("2"));
  }

  // The list opens with source 001 first. A header click on PERM_DESDOBR re-sorts and sets the
  // current row to 0. Each search adds another leading semicolon to the description field and
  // still finds the one d'oeste row. A search by code 1001 followed by Return accepts and hands
  // back that code.
  void fontesAssociadasSearchesWithTypedText() {
    testing::Installation inst;
    fixture(inst.db());
    TFrmPR_FontesAssociadas list(inst.dm());
    list.show();
    QCOMPARE(list.grid->model()->rowCount(), 2);
    QCOMPARE(list.rows().text(0, "FONTE"), std::string("001"));
    screenshot(list, "TFrmPR_FontesAssociadas");
    list.grid->selectRow(1);
    list.grid->horizontalHeader()->sectionClicked(list.grid->records()->sectionOf("PERM_DESDOBR"));
    // Row 1 was selected before the header click, yet afterwards the current row is 0, whose
    // PERM_DESDOBR is N.
    QCOMPARE(list.grid->currentRow(), std::optional<size_t>(0));
    QCOMPARE(list.rows().text(0, "PERM_DESDOBR"), std::string("N"));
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

  // Filtering the document by 111 keeps one person. With CbLocalizar at index 1, d'ávila and the
  // bar character each find a person. Clearing the filter shows both again, and a double click on
  // the row filtered by gráf accepts and returns that person's DOC and TIPODOC.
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
    // The first row for | is Gráfica | Oeste, so the bar is matched as plain text.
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

  // Walks the maintenance frame's states. Insert enables the fields and locks the grid. A bad
  // check digit is refused and the typing kept, while a valid CPF saves with the chosen UF's IBGE
  // code. Alter then cancel restores the row. Delete is refused for the sent person and confirmed
  // for the new one. Import brings in the unregistered authoriser.
  void pessoaAMInsertsEditsCancelsDeletesAndImports() {
    testing::Installation inst;
    fixture(inst.db());
    auto& db = inst.db();
    // The client's CEP is the one later stored for the imported authoriser, without its dash.
    db.execute("INSERT INTO CADCLI (MEXER, ENDERE, CEP, EST, CIDADE_IBGE) VALUES (2013, 'Praça 1', '85800-000', 'PR', 4104808)");
    db.execute("INSERT INTO TABMUNICIPIO VALUES ('4104808', 'Cascavel', 'PR')");
    db.execute("INSERT INTO TABMUNICIPIO VALUES ('4106902', 'Curitiba', 'PR')");
    db.execute("INSERT INTO TABMUNICIPIO VALUES ('4205407', 'Florianópolis', 'SC')");
    db.execute("INSERT INTO TABAUTORIZADOR (CPF, NOME) VALUES ('529.982.247-25', 'Secretária D''Ávila')");
    // This CPF equals Ana's DOC once the punctuation is removed, and the import grid shows this
    // authoriser as already imported.
    db.execute("INSERT INTO TABAUTORIZADOR (CPF, NOME) VALUES ('111.444.777-35', 'Ana já cadastrada')");
    TFrmPessoaAM window(inst.dm());
    window.resize(1100, 640);
    window.show();
    MaintenanceFrame& f = *window.Cadastro;
    QCOMPARE(f.grid->model()->rowCount(), 2);
    QVERIFY(f.BtnInserir->isEnabled() && !f.BtnOk->isEnabled() && !window.EdNome->isEnabled());
    QVERIFY(f.grid->isEnabled());

    // Insert with a wrong check digit: refused, the typing stays.
    f.BtnInserir->click();
    QVERIFY(!f.BtnInserir->isEnabled() && f.BtnOk->isEnabled() && window.EdNome->isEnabled());
    QVERIFY(!f.grid->isEnabled());
    window.CbTipoDoc->setCurrentIndex(0);
    window.EdDoc->setText(QStringLiteral("12345678900"));
    window.EdNome->setText(QStringLiteral("José D'Ávila | ME"));
    window.EdEndereco->setText(QStringLiteral("Rua C, 3"));
    // Choosing SC and emitting activated by hand, since setCurrentIndex does not emit it, reloads
    // CbIBGE with SC's only city.
    window.CbUF->setCurrentIndex(window.CbUF->findData(QStringLiteral("SC")));
    window.CbUF->activated(window.CbUF->currentIndex());
    QCOMPARE(window.CbIBGE->count(), 1);
    window.CbIBGE->setCurrentIndex(0);
    window.EdCEP->setText(QStringLiteral("88000-000"));
    screenshot(window, "TFrmPessoaAM");
    {
      testing::Boxes boxes;
      f.BtnOk->click();
      QCOMPARE(boxes.texts, QStringList{QStringLiteral("Aviso|CPF inválido: confira os dígitos do documento.")});
    }
    QVERIFY(f.BtnOk->isEnabled());
    QCOMPARE(window.EdNome->text(), QStringLiteral("José D'Ávila | ME"));
    // 39053344705 passes the CPF check digits, where 12345678900 failed.
    window.EdDoc->setText(QStringLiteral("39053344705"));
    {
      testing::Boxes boxes;
      f.BtnOk->click();
      QCOMPARE(boxes.texts, QStringList{QStringLiteral("|Salvo com sucesso!")});
    }
    // IBGE holds 4205407, the SC city picked from CbIBGE.
    QCOMPARE(stored(inst, "SELECT NOME || '/' || IBGE || '/' || UF FROM PR_PESSOAAM WHERE DOC = '39053344705'"),
             std::string("José D'Ávila | ME/4205407/SC"));
    QVERIFY(f.BtnInserir->isEnabled() && !f.BtnOk->isEnabled());

    // Alter, then cancel: the row is as stored.
    f.grid->selectRow(f.rows().find({"DOC"}, {"39053344705"}).value());
    f.BtnAlterar->click();
    window.EdNome->setText(QStringLiteral("Outro nome"));
    f.BtnCancel->click();
    QCOMPARE(window.EdNome->text(), QStringLiteral("José D'Ávila | ME"));

    // Find, then delete; a person already sent is refused.
    window.locate = [](TFrmLocPessoaAM& d) {
      d.EdPesquisa->setText(QStringLiteral("112"));
      d.BtnOk->click();
      return d.result() == QDialog::Accepted;
    };
    window.BtnLocalizar->click();
    // 112 matches only DOC 11222333000181, the person marked as sent.
    QCOMPARE(f.rows().text(f.grid->currentRow().value(), "DOC"), std::string("11222333000181"));
    {
      testing::Boxes boxes;
      f.BtnExcluir->click();
      QCOMPARE(boxes.texts.size(), 1);
      QVERIFY(boxes.texts.first().startsWith(QStringLiteral("Atenção|Registro não pode ser excluído!")));
    }
    f.grid->selectRow(f.rows().find({"DOC"}, {"39053344705"}).value());
    {
      testing::Boxes boxes;
      boxes.answers << QStringLiteral("Sim");
      f.BtnExcluir->click();
      QCOMPARE(boxes.texts.last(), QStringLiteral("Atenção|Registro Excluído com Sucesso"));
    }
    // Two of the three people remain: the new one was deleted and the sent one kept.
    QCOMPARE(stored(inst, "SELECT COUNT(*) FROM PR_PESSOAAM"), std::string("2"));

    // Import the authorisers: the one already registered is not offered again.
    window.Paginas->setCurrentIndex(1);
    // Origin button 1 loads the two authorisers, with Ana's ticked as imported in column 1.
    window.Origens->button(1)->click();
    QCOMPARE(window.GridImp->model()->rowCount(), 2);
    window.CkTodos->click();
    screenshot(window, "TFrmPessoaAM_importacao");
    {
      testing::Boxes boxes;
      const int imported = window.GridImp->records()->sectionOf("IMPORTAR");
      // A click on the one already imported (its "Importado" ticked).
      for (int r = 0; r < 2; ++r)
        if (window.GridImp->records()->data(window.GridImp->records()->index(r, 1), Qt::CheckStateRole) == Qt::Checked)
          window.GridImp->clicked(window.GridImp->records()->index(r, imported));
      QCOMPARE(boxes.texts, QStringList{QStringLiteral("IMPORTANTE!|Cadastro de Pessoa já importado.\nAcesse a "
                                                      "página do cadastro da pessoa e altere os dados manualmente.")});
    }
    {
      testing::Boxes boxes;
      // Only the authoriser not yet registered is stored, under its CPF without punctuation, and
      // the import grid empties.
      window.BtnImportar->click();
      QCOMPARE(boxes.texts, QStringList{QStringLiteral("|Salvo com sucesso!")});
    }
    QCOMPARE(stored(inst, "SELECT NOME || '/' || CEP || '/' || FOLHA_INCORP FROM PR_PESSOAAM WHERE DOC = '52998224725'"),
             std::string("Secretária D'Ávila/85800000/N"));
    QCOMPARE(window.GridImp->model()->rowCount(), 0);
  }

  // Insert starts with code 0 and CbTipo enabled. Supplier 8 is reported as not found, and process
  // 12/2013 as Licitação Não Encerrada. A law with no date is refused, while with the date the row
  // saves without any box. A double click then alters row 1, clearing its start date, and delete
  // asks and then confirms.
  void orgaoOficialInsertsAltersAndDeletes() {
    testing::Installation inst;
    auto& db = inst.db();
    db.execute("INSERT INTO DESFOR (CODIF, NOME) VALUES (7, 'Jornal D''Oeste')");
    db.execute("INSERT INTO CADLIC (NUMLIC, PROCLIC, COMP) VALUES (40, '12/2013', 1)");
    db.execute("INSERT INTO PR_ORGAOOFICIAL (IDPESSOA, CODIGO, CODIF, TIPOORGAO, DTINI) "
               "VALUES (3101, 1, 7, 2, '2009-01-02')");
    TFrmOrgaoOficial window(inst.dm());
    window.resize(1000, 600);
    window.show();
    QCOMPARE(window.grid->model()->rowCount(), 1);
    QCOMPARE(window.LblFornecedor->text(), QStringLiteral("Jornal D'Oeste"));
    QVERIFY(!window.CbTipo->isEnabled() && !window.EdCodigo->isEnabled());

    window.BtnInserir->click();
    QVERIFY(window.CbTipo->isEnabled() && !window.EdCodigo->isEnabled());
    QCOMPARE(window.EdCodigo->text(), QStringLiteral("0"));
    window.EdEntidade->setText(QStringLiteral("3101"));
    window.CbTipo->setCurrentIndex(0);
    window.EdFornecedor->setText(QStringLiteral("8"));
    {
      testing::Boxes boxes;
      // The field-leaving handlers are called directly, since setText does not trigger them.
      window.supplierLeft();
      QCOMPARE(boxes.texts, QStringList{QStringLiteral("Aviso|Fornecedor não encontrado.")});
    }
    window.EdFornecedor->clear();
    window.supplierLeft();
    window.EdProcLic->setText(QStringLiteral("12/2013"));
    {
      testing::Boxes boxes;
      window.processLeft();
      QCOMPARE(boxes.texts, QStringList{QStringLiteral("Aviso|Licitação Não Encerrada.")});
    }
    window.EdLei->setText(QStringLiteral("1498"));
    window.EdAnoLei->setText(QStringLiteral("2009"));
    {
      testing::Boxes boxes;
      window.BtnOk->click();
      QCOMPARE(boxes.texts.size(), 1);
      QVERIFY(boxes.texts.first().endsWith(QStringLiteral("a Data da Lei")));
    }
    window.EdDtLei->setText(QStringLiteral("02/03/2009"));
    screenshot(window, "TFrmOrgaoOficial");
    {
      testing::Boxes boxes;
      window.BtnOk->click();
      QCOMPARE(boxes.texts, QStringList());
    }
    // CODIGO is 2, next after the existing row 1. NUMLIC 40 is looked up from the process 12/2013,
    // and TIPOORGAO 1 comes from CbTipo index 0.
    QCOMPARE(stored(inst, "SELECT CODIGO || '/' || NUMLIC || '/' || LEI FROM PR_ORGAOOFICIAL WHERE TIPOORGAO = 1"),
             std::string("2/40/1498"));
    QVERIFY(window.BtnInserir->isEnabled() && !window.CbTipo->isEnabled());

    // A double click alters; the date box left empty clears the date.
    window.grid->selectRow(window.rows().find({"CODIGO"}, {"1"}).value());
    // rowActivated is emitted by hand in place of the double click, putting the window in alter
    // mode.
    window.grid->rowActivated();
    QVERIFY(window.BtnOk->isEnabled());
    window.CbTipo->setCurrentIndex(3);
    window.EdDtIni->clear();
    window.BtnOk->click();
    // CbTipo index 3 stores 4, and the cleared date is NULL, which COALESCE shows as -.
    QCOMPARE(stored(inst, "SELECT TIPOORGAO || '/' || COALESCE(DTINI, '-') FROM PR_ORGAOOFICIAL WHERE CODIGO = 1"),
             std::string("4/-"));

    window.grid->selectRow(window.rows().find({"CODIGO"}, {"1"}).value());
    {
      testing::Boxes boxes;
      boxes.answers << QStringLiteral("Sim");
      window.BtnExcluir->click();
      QCOMPARE(boxes.texts, (QStringList{QStringLiteral("Exclusão|Confirma a Exclusão do Registro Selecionado?"),
                                        QStringLiteral("Excluído|Registro Excluído com Sucesso!")}));
    }
    // One of the two rows remains.
    QCOMPARE(stored(inst, "SELECT COUNT(*) FROM PR_ORGAOOFICIAL"), std::string("1"));
  }

  // The grid shows three rows on an empty PR_LEIATO. CbTipo filters them, and marks reach the
  // database only on Ok. A duplicate code is refused once a unique index exists, and Cancel
  // restores the grid. Delete asks, then confirms.
  void leiAtoUpdatesOnAnEmptyRegisterMarksSearchesAndDeletes() {
    testing::Installation inst;
    auto& db = inst.db();
    db.execute("INSERT INTO CADCLI (MEXER) VALUES (2013)");
    db.execute("INSERT INTO PARAMORC (LEI, DTLEI) VALUES ('1200', '2012-12-10')");
    db.execute("INSERT INTO CADDECRETO (DECRETO, LEI, DTLEI) VALUES (16, '1300', '2013-03-01')");
    TFrmLeiAto window(inst.dm());
    window.resize(1280, 600);
    window.show();
    QCOMPARE(window.grid->model()->rowCount(), 3);
    QCOMPARE(window.CbTipo->count(), 3);
    QCOMPARE(window.CbTipo->itemText(2), QStringLiteral("003 - Decreto"));

    // Type index 1 shows two rows; index 0 with code 1200 shows one.
    window.CbTipo->setCurrentIndex(1);
    window.BtnPesquisar->click();
    QCOMPARE(window.grid->model()->rowCount(), 2);
    window.CbTipo->setCurrentIndex(0);
    window.EdQornCodigo->setText(QStringLiteral("1200"));
    window.BtnPesquisar->click();
    QCOMPARE(window.grid->model()->rowCount(), 1);
    window.EdQornCodigo->clear();
    window.BtnPesquisar->click();

    // Marks are pending until confirmed; the excluded flag toggles with a click.
    {
      testing::Boxes boxes;
      boxes.answers << QStringLiteral("Sim");
      window.CkTodos->click();
      QCOMPARE(boxes.texts.size(), 1);
    }
    RecordSetModel* m = window.grid->records();
    // One click toggles EXCLUIDO_SIMAM on row 0, which is stored as S for CODIGO 1 after Ok.
    window.grid->clicked(m->index(0, m->sectionOf("EXCLUIDO_SIMAM")));
    screenshot(window, "TFrmLeiAto");
    QCOMPARE(stored(inst, "SELECT COUNT(*) FROM PR_LEIATO WHERE ENVIADO_TCE = 'S'"), std::string("0"));
    {
      testing::Boxes boxes;
      window.BtnOk->click();
      QCOMPARE(boxes.texts, QStringList{QStringLiteral("|Salvo com sucesso!")});
    }
    // All three rows marked by CkTodos are stored as sent only now, after Ok.
    QCOMPARE(stored(inst, "SELECT COUNT(*) FROM PR_LEIATO WHERE ENVIADO_TCE = 'S'"), std::string("3"));
    QCOMPARE(stored(inst, "SELECT EXCLUIDO_SIMAM FROM PR_LEIATO WHERE CODIGO = 1"), std::string("S"));

    // Two acts cannot share a court code: refused and kept on the screen.
    type(window.grid, 1, "CODIGO", QStringLiteral("1"));
    {
      testing::Boxes boxes;
      // The unique index is created just before saving, so row 1 taking code 1, already held by
      // row 0, fails in the database.
      db.execute("CREATE UNIQUE INDEX PR_LEIATO_TESTE ON PR_LEIATO (CODIGO)");
      window.BtnOk->click();
      QCOMPARE(boxes.texts.last(), QStringLiteral("Erro|Erro ao Gravar o Registro!"));
    }
    QCOMPARE(window.rows().text(1, "CODIGO"), std::string("1"));
    // Cancel reloads the grid, bringing row 1's code back to 2.
    window.BtnCancel->click();
    QCOMPARE(window.rows().text(1, "CODIGO"), std::string("2"));

    window.grid->selectRow(2);
    {
      testing::Boxes boxes;
      boxes.answers << QStringLiteral("Sim");
      window.BtnExcluir->click();
      QCOMPARE(boxes.texts, (QStringList{QStringLiteral("Excluir|Confirma a Exclusão do Registro Selecionado?"),
                                        QStringLiteral("Atenção|Registro Excluído com Sucesso")}));
    }
    // Two of the three acts remain after deleting row 2.
    QCOMPARE(stored(inst, "SELECT COUNT(*) FROM PR_LEIATO"), std::string("2"));
  }
};

QTEST_MAIN(TestRegisterWindows)
#include "test_register_windows.moc"
