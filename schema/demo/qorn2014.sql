-- The municipality of demo/qorn2013.sql in its next financial year.

UPDATE CADCLI SET MEXER = 2014;
