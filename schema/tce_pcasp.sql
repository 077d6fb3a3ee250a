-- The court's chart database (TCE_PCASP.FDB).

CREATE TABLE EVENTO (
  ANO          INTEGER,
  CODIGOAUDESP VARCHAR(20),
  EVENTO       VARCHAR(10),
  EVENTO_TCE   VARCHAR(8),
  UF           VARCHAR(2)
);
