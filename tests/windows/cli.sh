#!/usr/bin/env bash
# The Windows command line under Wine: help, the paths of a Windows
# installation in local and server mode, a package produced on Linux checked
# against its layouts, and the message for a missing database client.
# Usage: cli.sh QUIRANA_EXE DATA_FOLDER
set -uo pipefail
exe=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$HOME/.wine-quirana}
failures=0

# Runs the program; its standard output (CR LF turned into LF) in $out, its
# exit status in $status.
quirana() {
  out=$(wine "$exe" "$@" 2>"$work/stderr" | tr -d '\r')
  status=${PIPESTATUS[0]}
}

expect() {  # what, expected, actual
  if [ "$2" != "$3" ]; then
    echo "FALHOU: $1"
    echo "  esperado: $2"
    echo "  obtido:   $3"
    sed 's/^/  stderr: /' "$work/stderr"
    failures=$((failures + 1))
  else
    echo "ok: $1"
  fi
}

windowsPath() { winepath -w "$1" 2>/dev/null; }

quirana --help
expect "--help termina com 0" 0 "$status"
expect "--help apresenta o programa" 1 "$(grep -c 'Quirana 2013' <<<"$out")"

# A program folder with an accented name, as on a Brazilian desktop.
program="$work/Programas/QORN Açúcar"
mkdir -p "$program"
ini=$(windowsPath "$program/QORN.INI")

printf '[QORN]\r\nAno=2013\r\nCaminho_Base_Dados=C:\\QORN_8\\CIDADES\\ENT\\\r\n' >"$program/QORN.INI"
for pair in "D:C:\\QORN_8\\CIDADES\\ENT\\ARQ2013\\" "B:C:\\QORN_8\\CIDADES\\ENT\\ARQ2013\\" \
            "TD:C:\\QORN_8\\TABDEF\\" "TB:C:\\QORN_8\\TABDEF\\"; do
  quirana caminho "${pair%%:*}" --ini "$ini"
  expect "caminho ${pair%%:*} local" "${pair#*:}" "$out"
done

printf '[QORN]\r\nAno=2013\r\nServidor=srv\r\nCaminho_Base_Dados=D:\\QORN_8\\ENT\\\r\nDiretorio_Servidor=Q:\\QORN_8\\ENT\\\r\n' \
  >"$program/QORN.INI"
for pair in "D:Q:\\QORN_8\\ENT\\ARQ2013\\" "B:srv:D:\\QORN_8\\ENT\\ARQ2013\\" \
            "TD:Q:\\QORN_8\\TABDEF\\" "TB:srv:D:\\QORN_8\\TABDEF\\"; do
  quirana caminho "${pair%%:*}" --ini "$ini"
  expect "caminho ${pair%%:*} servidor" "${pair#*:}" "$out"
done

# A relative data folder is the program folder's.
printf '[QORN]\r\nAno=2013\r\nCaminho_Base_Dados=dados\\\r\n' >"$program/QORN.INI"
quirana caminho D --ini "$ini"
expect "pasta relativa ao programa" "$(windowsPath "$program")\\dados\\ARQ2013\\" "$out"

quirana layout LeiAto
expect "layout termina com 0" 0 "$status"
expect "layout de LeiAto" "LeiAto.txt: 10 campos; cada campo seguido de \"|\", linha terminada em CR LF" \
  "$(head -1 <<<"$out")"

package="$work/Pacote março"
mkdir -p "$package"
cp "$data/pacote-LeiAto.txt" "$package/LeiAto.txt"
cp "$data/pacote-OrgaoOficial.txt" "$package/OrgaoOficial.txt"
quirana validar "$(windowsPath "$package")"
expect "validar um pacote gerado no Linux termina com 0" 0 "$status"
expect "validar conta os arquivos" \
  "Resultado: 2 arquivos verificados, 0 com problemas, 0 problemas no total." "$(tail -1 <<<"$out")"
printf 'X|Y|\r\n' >"$package/PessoaAM.txt"
quirana validar "$(windowsPath "$package")"
expect "validar com um arquivo fora do leiaute termina com 1" 1 "$status"
expect "validar aponta a linha" "  linha 1: a linha tem 2 campos; o leiaute tem 7" "$(grep 'linha 1:' <<<"$out")"

# No client library: the installation names one that is not there.
printf '[QORN]\r\nAno=2013\r\nDLL=ausente.dll\r\nCaminho_Base_Dados=%s\\\r\n' "$(windowsPath "$work")" \
  >"$program/QORN.INI"
quirana info --ini "$ini"
expect "sem a biblioteca cliente termina com 2" 2 "$status"
expect "sem a biblioteca cliente explica a causa" 1 "$(grep -c 'ausente.dll' "$work/stderr")"

[ "$failures" -eq 0 ] || { echo "$failures verificações falharam"; exit 1; }
