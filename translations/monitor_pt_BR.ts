<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR" sourcelanguage="pt_BR">
<context>
    <name>TDMAccessConfig</name>
    <message>
        <source>o arquivo ou a pasta não permite gravação</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>o banco está em uso por outro programa</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>erro de leitura ou gravação no disco</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>o arquivo está danificado ou não é um banco de dados</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>o disco está cheio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>o arquivo não pôde ser aberto nem criado; verifique se a pasta existe e permite gravação</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>erro do banco de dados</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>abrir o</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Não foi possível %1 banco de configuração &quot;%2&quot;: %3. (%4)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A chave de acesso contém caracteres não suportados. Use apenas letras, números e símbolos do alfabeto latino.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ler o</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>gravar a chave de acesso no</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TDialogForm</name>
    <message>
        <source>Aviso</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Erro</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Informação</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirmar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sim</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Não</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Abortar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tentar novamente</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ignorar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Todos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Não para Todos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sim para &amp;Todos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ajuda</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Comprimento do valor da matriz deve ser &gt;= ao comprimento do prompt da matriz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>O prompt da matriz não pode estar vazio</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>THistoryExport</name>
    <message>
        <source>Não foi possível gravar &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Não foi possível ler o histórico de logs: %1. (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exportação cancelada.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exportação concluída: %1 linhas em &quot;%2&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>THistoryJournal</name>
    <message>
        <source>Não foi possível gravar o histórico de logs &quot;%1&quot;: %2. O monitoramento continua; a gravação será tentada de novo. (%3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>O histórico de logs estava danificado e foi guardado como &quot;%1&quot;; um novo histórico foi iniciado.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>THistoryModel</name>
    <message>
        <source>Não foi possível pesquisar o histórico de logs: %1. (%2)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>THistoryPage</name>
    <message>
        <source>Histórico</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pesquisar palavras, crachás, textos...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Registros das catracas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ações do operador</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Qualquer data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Última hora</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hoje</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Últimos 7 dias</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Intervalo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exportar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Todos os equipamentos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pesquisando...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nenhum resultado</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 resultados mais recentes (role para ver mais)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 resultado</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 resultados</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exportar histórico</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Planilha CSV (*.csv)|*.csv</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>historico-%1.csv</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>THistorySearch</name>
    <message>
        <source>Gerente</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Equipamento</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Comando</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Conteúdo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resultado</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Texto</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TLinkEngine</name>
    <message>
        <source>perfil inexistente ou de outro grupo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>perfil não conectado</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>gerente não pareado</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sem sessão com o perfil</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tempo esgotado</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sessão encerrada</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TLinkNetworkAdapter</name>
    <message>
        <source>Não foi possível procurar gerentes: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A consulta do nome %1 não terminou a tempo.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Não foi possível consultar o nome %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>O nome %1 não foi encontrado.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>O nome %1 não tem um endereço utilizável.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TLogMemo</name>
    <message>
        <source>Copiar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selecionar tudo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Retomar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pausado</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 nova linha</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 novas linhas</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TManagerAddress</name>
    <message>
        <source>Endereço inválido: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Informe o endereço do gerente.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Porta inválida: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>vazia</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Endereço inválido: %1 não é o endereço de um computador.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TManagerSimulator</name>
    <message>
        <source>Identificador do gerente inválido: &quot;%1&quot; (esperado um GUID entre chaves).</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TMonitorApplication</name>
    <message>
        <source>Erro desconhecido.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TTetheringAppProfile</name>
    <message>
        <source>link desativado</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>perfil desativado</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TTetheringManager</name>
    <message>
        <source>Nenhum adaptador de rede permitido para o link.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>O link está desativado; não é possível parear.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>perfil não conectado</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TTrayStatus</name>
    <message>
        <source>Monitor de Catracas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gerente online</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gerente offline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 equipamento offline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 equipamentos offline</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TTurnstileAlerts</name>
    <message>
        <source>Equipamento “%1” voltou a ficar online</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Equipamento “%1” ficou offline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 equipamentos voltaram a ficar online: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 equipamentos ficaram offline: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 e mais %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 e %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TVexaRC4</name>
    <message>
        <source>A chave da cifra não pode ser vazia.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TfrmAuthentication</name>
    <message>
        <source>Monitor de Catracas - Autenticação</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Boas-vindas ao monitor de catracas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ler a chave de acesso de um QR code em um arquivo de imagem</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>    LER CÓDIGO</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Informar manualmente</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Voltar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chave de acesso</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Limpar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Salvar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Não foi possível abrir a imagem &quot;%1&quot;. Escolha um arquivo bitmap (.bmp) ou JPEG (.jpg, .jpeg) válido.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bitmap (*.bmp)|*.bmp|JPEG (*.jpeg; *.jpg)|*.jpeg;*.jpg</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nenhum código encontrado na imagem</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TfrmMonitorCatraca</name>
    <message>
        <source>Monitor de Catracas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Conectando...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modo de acesso</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sem acesso</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trocar chave de acesso</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trocar de servidor gerente</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sair</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log de catracas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gerente offline, clique para reconectar...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mais opções...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selecionar equipamento</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Monitorando o equipamento</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Todos os equipamentos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gerenciar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gerenciar catracas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reconectar equipamentos offline automaticamente</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tempo de checagem (milissegundos)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zerar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gerar log de equipamentos em arquivos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Registrar biometrias nos equipamentos automaticamente</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enviar configurações</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Atualizar equipamentos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Atualizar crachás de visitantes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Limpar crachás de visitantes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Atualizar biometrias</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Limpar biometrias</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enviar beep de acesso liberado</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enviar beep de acesso negado</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selecionar gerente de catracas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Atualização de equipamentos requisitado</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Atualização de biometrias requisitado</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Limpeza de biometrias requisitado</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Equipamento não está conectado</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Atualização de crachás de visitantes requisitado</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Limpeza de crachás de visitantes requisitado</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Beep de acesso liberado requisitado</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Beep de acesso negado requisitado</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>senha incorreta</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>o gerente recusou</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tempo esgotado</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>não é um gerente Zelvora</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gerente online</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gerenciando %1 equipamento(s)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Banco %1 - %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Não foram encontrados gerentes de catracas online</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gerente de catracas pareado com sucesso</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>O gerente recusou o pedido: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Falha de comunicação</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sem perfil conectado</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Não conectado ao servidor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Não foi possível parear com o gerente: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Servidor remoto foi desconectado</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Servidor não está gerenciando equipamentos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> online</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> offline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tempo de checagem offline mínimo é 10000 ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tempo de integração biometrias mínimo é 60000 ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configurações enviadas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modo de acesso: Administrador</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modo de acesso: Logs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chave de acesso sem permissões nesse servidor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Você foi desconectado</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Somente logs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Administrador</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reconectando...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reconectando ao gerente...</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Sem conexão. Nova tentativa em %n s</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Gerente de catracas reconectado</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>— reconectado às %1, desconectado por %2 s —</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>— reconectado às %1, desconectado por %2 s; %3 —</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>o gerente foi reiniciado; %n registro(s) desde o reinício</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>%1 registro(s) recuperado(s), %2 perdido(s)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alertas de catracas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Avisar quando um equipamento ficar offline ou voltar a ficar online</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alerta de equipamentos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Conectar por endereço</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Endereço do gerente</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>nome ou IP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Um nome ou um endereço IP, com a porta de descoberta se não for a padrão: gerente.empresa.local, 10.20.0.5:45610, [2001:db8::5]:45610</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nenhum gerente respondeu em %1.</source>
        <translation></translation>
    </message>
    <message>
        <source>Histórico</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pausar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mostrar só o texto</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exportar logs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Voltar aos logs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>executado</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>recusado</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>recusado: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>falhou</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>falhou: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Retomar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mostrar hora e equipamento</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>logs-%1.csv</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exportação concluída: %1 linhas em &quot;%2&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Não foi possível gravar &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Opção desconhecida ignorada: %1
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Monitor de catracas: acompanha os logs e gerencia as catracas de um gerente Zelvora.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>sim</name>
    <message>
        <source>--%1 espera um número inteiro a partir de %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Não foi possível ler o arquivo de senha: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>O arquivo de senha está vazio.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gerente de catracas Zelvora simulado: responde à descoberta, aceita o pareamento, publica logs e contagens de equipamentos e atende aos pedidos e comandos do monitor.
A senha de pareamento vem de --password-file, da variável ZELVORA_SIM_PAIRING_PASSWORD ou da configuração sim/pairingPassword.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nome do gerente anunciado na descoberta.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>nome</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nome de exibição do gerente (sem &quot;;&quot;).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>texto</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Primeiro descritor de banco anunciado.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Segundo descritor de banco anunciado.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Equipamentos de um arquivo JSON ({&quot;equipment&quot;: [...]}).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>arquivo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gera N equipamentos (quando não há --equipment).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chaves de acesso de um arquivo JSON ({&quot;keys&quot;: [{&quot;key&quot;, &quot;mode&quot;}]}); sem ele toda chave recebe NONE.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Registros de log publicados por segundo (0: nenhum).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Para de gerar logs depois de N registros (0: nunca).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Um equipamento muda de estado a cada MS milissegundos (0: nunca).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Grava cada pedido recebido (linhas JSON, sem a chave de acesso).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Grava na PASTA um BMP com o QR code de cada chave de --keys (&lt;modo&gt;.bmp) e segue em execução.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pasta</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lê a senha de pareamento deste arquivo.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Primeira porta UDP de descoberta.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>porta</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quantas portas de descoberta tentar.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Porta TCP das sessões (0: qualquer livre).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Falha: recusa todo pareamento.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Falha: nunca confirma o que recebe.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Falha: confirma com MS milissegundos de atraso.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Falha: fica conectado mas em silêncio, como um processo congelado.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Falha: derruba todas as sessões sem aviso depois de MS milissegundos.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Falha: envia um quadro inválido a cada sessão depois de MS milissegundos.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>argumento inesperado: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>os textos anunciados não podem conter &quot;;&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--write-qr precisa de --keys.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--log-rate espera um número de 0 a 1000000.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Não foi possível tratar os sinais de término.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aviso: o identificador do gerente não pôde ser gravado; outro será usado na próxima execução.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--%1 (ou %2, ou a configuração %3) espera um número inteiro de %4 a %5.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Identificador do gerente, um GUID entre chaves (sem ele: ZELVORA_SIM_IDENTIFIER ou a configuração sim/identifier, criada e gravada na primeira execução).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>guid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Registros de log guardados para o monitor que volta depois de uma queda do link (0: nenhum; padrão: ZELVORA_SIM_LOG_BACKLOG ou sim/logBacklogCount, senão 20000).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Idade máxima, em segundos, dos registros guardados (0: sem limite; padrão: ZELVORA_SIM_LOG_BACKLOG_AGE ou sim/logBacklogAgeSeconds, senão 300).</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
