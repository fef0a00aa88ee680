<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="pt_BR">
<context>
    <name>TDMAccessConfig</name>
    <message>
        <source>o arquivo ou a pasta não permite gravação</source>
        <translation>the file or folder does not allow writing</translation>
    </message>
    <message>
        <source>o banco está em uso por outro programa</source>
        <translation>the database is in use by another program</translation>
    </message>
    <message>
        <source>erro de leitura ou gravação no disco</source>
        <translation>disk read or write error</translation>
    </message>
    <message>
        <source>o arquivo está danificado ou não é um banco de dados</source>
        <translation>the file is damaged or is not a database</translation>
    </message>
    <message>
        <source>o disco está cheio</source>
        <translation>the disk is full</translation>
    </message>
    <message>
        <source>o arquivo não pôde ser aberto nem criado; verifique se a pasta existe e permite gravação</source>
        <translation>the file could not be opened or created; check that the folder exists and allows writing</translation>
    </message>
    <message>
        <source>erro do banco de dados</source>
        <translation>database error</translation>
    </message>
    <message>
        <source>abrir o</source>
        <translation>open the</translation>
    </message>
    <message>
        <source>Não foi possível %1 banco de configuração &quot;%2&quot;: %3. (%4)</source>
        <translation>Could not %1 configuration database &quot;%2&quot;: %3. (%4)</translation>
    </message>
    <message>
        <source>A chave de acesso contém caracteres não suportados. Use apenas letras, números e símbolos do alfabeto latino.</source>
        <translation>The access key contains unsupported characters. Use only letters, digits and symbols of the Latin alphabet.</translation>
    </message>
    <message>
        <source>ler o</source>
        <translation>read the</translation>
    </message>
    <message>
        <source>gravar a chave de acesso no</source>
        <translation>write the access key to the</translation>
    </message>
</context>
<context>
    <name>TDialogForm</name>
    <message>
        <source>Aviso</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Erro</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Informação</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Confirmar</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Sim</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Não</source>
        <translation>No</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Abortar</source>
        <translation>Abort</translation>
    </message>
    <message>
        <source>Tentar novamente</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>Ignorar</source>
        <translation>Ignore</translation>
    </message>
    <message>
        <source>Todos</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Não para Todos</source>
        <translation>No to All</translation>
    </message>
    <message>
        <source>Sim para &amp;Todos</source>
        <translation>Yes to &amp;All</translation>
    </message>
    <message>
        <source>Ajuda</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Comprimento do valor da matriz deve ser &gt;= ao comprimento do prompt da matriz</source>
        <translation>Value array length must be &gt;= prompt array length</translation>
    </message>
    <message>
        <source>O prompt da matriz não pode estar vazio</source>
        <translation>Prompt array must not be empty</translation>
    </message>
</context>
<context>
    <name>THistoryExport</name>
    <message>
        <source>Não foi possível gravar &quot;%1&quot;: %2</source>
        <translation>Could not write &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Não foi possível ler o histórico de logs: %1. (%2)</source>
        <translation>Could not read the log history: %1. (%2)</translation>
    </message>
    <message>
        <source>Exportação cancelada.</source>
        <translation>Export cancelled.</translation>
    </message>
    <message>
        <source>Exportação concluída: %1 linhas em &quot;%2&quot;.</source>
        <translation>Export finished: %1 lines in &quot;%2&quot;.</translation>
    </message>
</context>
<context>
    <name>THistoryJournal</name>
    <message>
        <source>Não foi possível gravar o histórico de logs &quot;%1&quot;: %2. O monitoramento continua; a gravação será tentada de novo. (%3)</source>
        <translation>Could not write the log history &quot;%1&quot;: %2. Monitoring goes on; writing will be tried again. (%3)</translation>
    </message>
    <message>
        <source>O histórico de logs estava danificado e foi guardado como &quot;%1&quot;; um novo histórico foi iniciado.</source>
        <translation>The log history was damaged and has been kept as &quot;%1&quot;; a new history has been started.</translation>
    </message>
</context>
<context>
    <name>THistoryModel</name>
    <message>
        <source>Não foi possível pesquisar o histórico de logs: %1. (%2)</source>
        <translation>Could not search the log history: %1. (%2)</translation>
    </message>
</context>
<context>
    <name>THistoryPage</name>
    <message>
        <source>Histórico</source>
        <translation>History</translation>
    </message>
    <message>
        <source>Pesquisar palavras, crachás, textos...</source>
        <translation>Search words, badges, texts...</translation>
    </message>
    <message>
        <source>Registros das catracas</source>
        <translation>Turnstile records</translation>
    </message>
    <message>
        <source>Ações do operador</source>
        <translation>Operator actions</translation>
    </message>
    <message>
        <source>Qualquer data</source>
        <translation>Any date</translation>
    </message>
    <message>
        <source>Última hora</source>
        <translation>Last hour</translation>
    </message>
    <message>
        <source>Hoje</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>Últimos 7 dias</source>
        <translation>Last 7 days</translation>
    </message>
    <message>
        <source>Intervalo</source>
        <translation>Range</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Exportar</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Todos os equipamentos</source>
        <translation>All devices</translation>
    </message>
    <message>
        <source>Pesquisando...</source>
        <translation>Searching...</translation>
    </message>
    <message>
        <source>Nenhum resultado</source>
        <translation>No results</translation>
    </message>
    <message>
        <source>%1 resultados mais recentes (role para ver mais)</source>
        <translation>%1 most recent results (scroll to see more)</translation>
    </message>
    <message>
        <source>1 resultado</source>
        <translation>1 result</translation>
    </message>
    <message>
        <source>%1 resultados</source>
        <translation>%1 results</translation>
    </message>
    <message>
        <source>Exportar histórico</source>
        <translation>Export history</translation>
    </message>
    <message>
        <source>Planilha CSV (*.csv)|*.csv</source>
        <translation>CSV spreadsheet (*.csv)|*.csv</translation>
    </message>
    <message>
        <source>historico-%1.csv</source>
        <translation>history-%1.csv</translation>
    </message>
</context>
<context>
    <name>THistorySearch</name>
    <message>
        <source>Gerente</source>
        <translation>Manager</translation>
    </message>
    <message>
        <source>Equipamento</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>Comando</source>
        <translation>Command</translation>
    </message>
    <message>
        <source>Conteúdo</source>
        <translation>Content</translation>
    </message>
    <message>
        <source>Resultado</source>
        <translation>Outcome</translation>
    </message>
    <message>
        <source>Texto</source>
        <translation>Text</translation>
    </message>
</context>
<context>
    <name>TLinkEngine</name>
    <message>
        <source>perfil inexistente ou de outro grupo</source>
        <translation>no such profile, or one of another group</translation>
    </message>
    <message>
        <source>perfil não conectado</source>
        <translation>profile not connected</translation>
    </message>
    <message>
        <source>gerente não pareado</source>
        <translation>manager not paired</translation>
    </message>
    <message>
        <source>sem sessão com o perfil</source>
        <translation>no session with the profile</translation>
    </message>
    <message>
        <source>tempo esgotado</source>
        <translation>timed out</translation>
    </message>
    <message>
        <source>sessão encerrada</source>
        <translation>session closed</translation>
    </message>
</context>
<context>
    <name>TLinkNetworkAdapter</name>
    <message>
        <source>Não foi possível procurar gerentes: %1</source>
        <translation>Could not look for managers: %1</translation>
    </message>
    <message>
        <source>A consulta do nome %1 não terminou a tempo.</source>
        <translation>The lookup of the name %1 did not finish in time.</translation>
    </message>
    <message>
        <source>Não foi possível consultar o nome %1: %2</source>
        <translation>Could not look up the name %1: %2</translation>
    </message>
    <message>
        <source>O nome %1 não foi encontrado.</source>
        <translation>The name %1 was not found.</translation>
    </message>
    <message>
        <source>O nome %1 não tem um endereço utilizável.</source>
        <translation>The name %1 has no usable address.</translation>
    </message>
</context>
<context>
    <name>TLogMemo</name>
    <message>
        <source>Copiar</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Selecionar tudo</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>Retomar</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>Pausado</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>1 nova linha</source>
        <translation>1 new line</translation>
    </message>
    <message>
        <source>%1 novas linhas</source>
        <translation>%1 new lines</translation>
    </message>
</context>
<context>
    <name>TManagerAddress</name>
    <message>
        <source>Endereço inválido: %1</source>
        <translation>Invalid address: %1</translation>
    </message>
    <message>
        <source>Informe o endereço do gerente.</source>
        <translation>Enter the manager&apos;s address.</translation>
    </message>
    <message>
        <source>Porta inválida: %1</source>
        <translation>Invalid port: %1</translation>
    </message>
    <message>
        <source>vazia</source>
        <translation>empty</translation>
    </message>
    <message>
        <source>Endereço inválido: %1 não é o endereço de um computador.</source>
        <translation>Invalid address: %1 is not the address of one computer.</translation>
    </message>
</context>
<context>
    <name>TManagerSimulator</name>
    <message>
        <source>Identificador do gerente inválido: &quot;%1&quot; (esperado um GUID entre chaves).</source>
        <translation>Invalid manager identifier: &quot;%1&quot; (a GUID in braces was expected).</translation>
    </message>
</context>
<context>
    <name>TMonitorApplication</name>
    <message>
        <source>Erro desconhecido.</source>
        <translation>Unknown error.</translation>
    </message>
</context>
<context>
    <name>TTetheringAppProfile</name>
    <message>
        <source>link desativado</source>
        <translation>link disabled</translation>
    </message>
    <message>
        <source>perfil desativado</source>
        <translation>profile disabled</translation>
    </message>
</context>
<context>
    <name>TTetheringManager</name>
    <message>
        <source>Nenhum adaptador de rede permitido para o link.</source>
        <translation>No network adapter is allowed for the link.</translation>
    </message>
    <message>
        <source>O link está desativado; não é possível parear.</source>
        <translation>The link is disabled; pairing is not possible.</translation>
    </message>
    <message>
        <source>perfil não conectado</source>
        <translation>profile not connected</translation>
    </message>
</context>
<context>
    <name>TTrayStatus</name>
    <message>
        <source>Monitor de Catracas</source>
        <translation>Turnstile Monitor</translation>
    </message>
    <message>
        <source>Gerente online</source>
        <translation>Manager online</translation>
    </message>
    <message>
        <source>Gerente offline</source>
        <translation>Manager offline</translation>
    </message>
    <message>
        <source>1 equipamento offline</source>
        <translation>1 device offline</translation>
    </message>
    <message>
        <source>%1 equipamentos offline</source>
        <translation>%1 devices offline</translation>
    </message>
</context>
<context>
    <name>TTurnstileAlerts</name>
    <message>
        <source>Equipamento “%1” voltou a ficar online</source>
        <translation>Device “%1” is back online</translation>
    </message>
    <message>
        <source>Equipamento “%1” ficou offline</source>
        <translation>Device “%1” went offline</translation>
    </message>
    <message>
        <source>%1 equipamentos voltaram a ficar online: %2</source>
        <translation>%1 devices are back online: %2</translation>
    </message>
    <message>
        <source>%1 equipamentos ficaram offline: %2</source>
        <translation>%1 devices went offline: %2</translation>
    </message>
    <message>
        <source>%1 e mais %2</source>
        <translation>%1 and %2 more</translation>
    </message>
    <message>
        <source>%1 e %2</source>
        <translation>%1 and %2</translation>
    </message>
</context>
<context>
    <name>TVexaRC4</name>
    <message>
        <source>A chave da cifra não pode ser vazia.</source>
        <translation>The cipher key must not be empty.</translation>
    </message>
</context>
<context>
    <name>TfrmAuthentication</name>
    <message>
        <source>Monitor de Catracas - Autenticação</source>
        <translation>Turnstile Monitor - Authentication</translation>
    </message>
    <message>
        <source>Boas-vindas ao monitor de catracas</source>
        <translation>Welcome to the turnstile monitor</translation>
    </message>
    <message>
        <source>Ler a chave de acesso de um QR code em um arquivo de imagem</source>
        <translation>Read the access key from a QR code in an image file</translation>
    </message>
    <message>
        <source>    LER CÓDIGO</source>
        <translation>    READ CODE</translation>
    </message>
    <message>
        <source>Informar manualmente</source>
        <translation>Enter manually</translation>
    </message>
    <message>
        <source>Voltar</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Chave de acesso</source>
        <translation>Access key</translation>
    </message>
    <message>
        <source>Limpar</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Salvar</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Não foi possível abrir a imagem &quot;%1&quot;. Escolha um arquivo bitmap (.bmp) ou JPEG (.jpg, .jpeg) válido.</source>
        <translation>Could not open the image &quot;%1&quot;. Choose a valid bitmap (.bmp) or JPEG (.jpg, .jpeg) file.</translation>
    </message>
    <message>
        <source>Bitmap (*.bmp)|*.bmp|JPEG (*.jpeg; *.jpg)|*.jpeg;*.jpg</source>
        <translation>Bitmap (*.bmp)|*.bmp|JPEG (*.jpeg; *.jpg)|*.jpeg;*.jpg</translation>
    </message>
    <message>
        <source>Nenhum código encontrado na imagem</source>
        <translation>No code found in the image</translation>
    </message>
</context>
<context>
    <name>TfrmMonitorCatraca</name>
    <message>
        <source>Monitor de Catracas</source>
        <translation>Turnstile Monitor</translation>
    </message>
    <message>
        <source>Conectando...</source>
        <translation>Connecting...</translation>
    </message>
    <message>
        <source>Modo de acesso</source>
        <translation>Access mode</translation>
    </message>
    <message>
        <source>Sem acesso</source>
        <translation>No access</translation>
    </message>
    <message>
        <source>Trocar chave de acesso</source>
        <translation>Change access key</translation>
    </message>
    <message>
        <source>Trocar de servidor gerente</source>
        <translation>Change manager server</translation>
    </message>
    <message>
        <source>Sair</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>Log de catracas</source>
        <translation>Turnstile log</translation>
    </message>
    <message>
        <source>Gerente offline, clique para reconectar...</source>
        <translation>Manager offline, click to reconnect...</translation>
    </message>
    <message>
        <source>Mais opções...</source>
        <translation>More options...</translation>
    </message>
    <message>
        <source>Selecionar equipamento</source>
        <translation>Select device</translation>
    </message>
    <message>
        <source>Monitorando o equipamento</source>
        <translation>Monitoring device</translation>
    </message>
    <message>
        <source>Todos os equipamentos</source>
        <translation>All devices</translation>
    </message>
    <message>
        <source>Gerenciar</source>
        <translation>Manage</translation>
    </message>
    <message>
        <source>Gerenciar catracas</source>
        <translation>Manage turnstiles</translation>
    </message>
    <message>
        <source>Reconectar equipamentos offline automaticamente</source>
        <translation>Reconnect offline devices automatically</translation>
    </message>
    <message>
        <source>Tempo de checagem (milissegundos)</source>
        <translation>Check interval (milliseconds)</translation>
    </message>
    <message>
        <source>Zerar</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Gerar log de equipamentos em arquivos</source>
        <translation>Write device logs to files</translation>
    </message>
    <message>
        <source>Registrar biometrias nos equipamentos automaticamente</source>
        <translation>Register biometrics on devices automatically</translation>
    </message>
    <message>
        <source>Enviar configurações</source>
        <translation>Send settings</translation>
    </message>
    <message>
        <source>Atualizar equipamentos</source>
        <translation>Update devices</translation>
    </message>
    <message>
        <source>Atualizar crachás de visitantes</source>
        <translation>Update visitor badges</translation>
    </message>
    <message>
        <source>Limpar crachás de visitantes</source>
        <translation>Clear visitor badges</translation>
    </message>
    <message>
        <source>Atualizar biometrias</source>
        <translation>Update biometrics</translation>
    </message>
    <message>
        <source>Limpar biometrias</source>
        <translation>Clear biometrics</translation>
    </message>
    <message>
        <source>Enviar beep de acesso liberado</source>
        <translation>Send access-granted beep</translation>
    </message>
    <message>
        <source>Enviar beep de acesso negado</source>
        <translation>Send access-denied beep</translation>
    </message>
    <message>
        <source>Selecionar gerente de catracas</source>
        <translation>Select turnstile manager</translation>
    </message>
    <message>
        <source>Atualização de equipamentos requisitado</source>
        <translation>Device update requested</translation>
    </message>
    <message>
        <source>Atualização de biometrias requisitado</source>
        <translation>Biometrics update requested</translation>
    </message>
    <message>
        <source>Limpeza de biometrias requisitado</source>
        <translation>Biometrics clearing requested</translation>
    </message>
    <message>
        <source>Equipamento não está conectado</source>
        <translation>Device is not connected</translation>
    </message>
    <message>
        <source>Atualização de crachás de visitantes requisitado</source>
        <translation>Visitor badge update requested</translation>
    </message>
    <message>
        <source>Limpeza de crachás de visitantes requisitado</source>
        <translation>Visitor badge clearing requested</translation>
    </message>
    <message>
        <source>Beep de acesso liberado requisitado</source>
        <translation>Access-granted beep requested</translation>
    </message>
    <message>
        <source>Beep de acesso negado requisitado</source>
        <translation>Access-denied beep requested</translation>
    </message>
    <message>
        <source>senha incorreta</source>
        <translation>wrong password</translation>
    </message>
    <message>
        <source>o gerente recusou</source>
        <translation>the manager refused</translation>
    </message>
    <message>
        <source>tempo esgotado</source>
        <translation>timed out</translation>
    </message>
    <message>
        <source>não é um gerente Zelvora</source>
        <translation>not a Zelvora manager</translation>
    </message>
    <message>
        <source>Gerente online</source>
        <translation>Manager online</translation>
    </message>
    <message>
        <source>Gerenciando %1 equipamento(s)</source>
        <translation>Managing %1 device(s)</translation>
    </message>
    <message>
        <source>Banco %1 - %2</source>
        <translation>Database %1 - %2</translation>
    </message>
    <message>
        <source>Não foram encontrados gerentes de catracas online</source>
        <translation>No turnstile managers were found online</translation>
    </message>
    <message>
        <source>Gerente de catracas pareado com sucesso</source>
        <translation>Turnstile manager paired successfully</translation>
    </message>
    <message>
        <source>O gerente recusou o pedido: %1</source>
        <translation>The manager refused the request: %1</translation>
    </message>
    <message>
        <source>Falha de comunicação</source>
        <translation>Communication failure</translation>
    </message>
    <message>
        <source>sem perfil conectado</source>
        <translation>no connected profile</translation>
    </message>
    <message>
        <source>Não conectado ao servidor</source>
        <translation>Not connected to the server</translation>
    </message>
    <message>
        <source>Não foi possível parear com o gerente: %1</source>
        <translation>Could not pair with the manager: %1</translation>
    </message>
    <message>
        <source>Servidor remoto foi desconectado</source>
        <translation>The remote server was disconnected</translation>
    </message>
    <message>
        <source>Servidor não está gerenciando equipamentos</source>
        <translation>The server is not managing any devices</translation>
    </message>
    <message>
        <source> online</source>
        <translation> online</translation>
    </message>
    <message>
        <source> offline</source>
        <translation> offline</translation>
    </message>
    <message>
        <source>Tempo de checagem offline mínimo é 10000 ms</source>
        <translation>The minimum offline check interval is 10000 ms</translation>
    </message>
    <message>
        <source>Tempo de integração biometrias mínimo é 60000 ms</source>
        <translation>The minimum biometrics sync interval is 60000 ms</translation>
    </message>
    <message>
        <source>Configurações enviadas</source>
        <translation>Settings sent</translation>
    </message>
    <message>
        <source>Modo de acesso: Administrador</source>
        <translation>Access mode: Administrator</translation>
    </message>
    <message>
        <source>Modo de acesso: Logs</source>
        <translation>Access mode: Logs</translation>
    </message>
    <message>
        <source>Chave de acesso sem permissões nesse servidor</source>
        <translation>Access key has no permissions on this server</translation>
    </message>
    <message>
        <source>Você foi desconectado</source>
        <translation>You have been disconnected</translation>
    </message>
    <message>
        <source>Somente logs</source>
        <translation>Logs only</translation>
    </message>
    <message>
        <source>Administrador</source>
        <translation>Administrator</translation>
    </message>
    <message>
        <source>Reconectando...</source>
        <translation>Reconnecting...</translation>
    </message>
    <message>
        <source>Reconectando ao gerente...</source>
        <translation>Reconnecting to the manager...</translation>
    </message>
    <message numerus="yes">
        <source>Sem conexão. Nova tentativa em %n s</source>
        <translation>
            <numerusform>No connection. Trying again in %n s</numerusform>
            <numerusform>No connection. Trying again in %n s</numerusform>
        </translation>
    </message>
    <message>
        <source>Gerente de catracas reconectado</source>
        <translation>Turnstile manager reconnected</translation>
    </message>
    <message>
        <source>— reconectado às %1, desconectado por %2 s —</source>
        <translation>— reconnected at %1, disconnected for %2 s —</translation>
    </message>
    <message>
        <source>— reconectado às %1, desconectado por %2 s; %3 —</source>
        <translation>— reconnected at %1, disconnected for %2 s; %3 —</translation>
    </message>
    <message numerus="yes">
        <source>o gerente foi reiniciado; %n registro(s) desde o reinício</source>
        <translation>
            <numerusform>the manager was restarted; %n record since the restart</numerusform>
            <numerusform>the manager was restarted; %n records since the restart</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 registro(s) recuperado(s), %2 perdido(s)</source>
        <translation>%1 record(s) recovered, %2 lost</translation>
    </message>
    <message>
        <source>Alertas de catracas</source>
        <translation>Turnstile alerts</translation>
    </message>
    <message>
        <source>Avisar quando um equipamento ficar offline ou voltar a ficar online</source>
        <translation>Tell me when a device goes offline or comes back online</translation>
    </message>
    <message>
        <source>Alerta de equipamentos</source>
        <translation>Device alert</translation>
    </message>
    <message>
        <source>Conectar por endereço</source>
        <translation>Connect by address</translation>
    </message>
    <message>
        <source>Endereço do gerente</source>
        <translation>Manager address</translation>
    </message>
    <message>
        <source>nome ou IP</source>
        <translation>name or IP</translation>
    </message>
    <message>
        <source>Um nome ou um endereço IP, com a porta de descoberta se não for a padrão: gerente.empresa.local, 10.20.0.5:45610, [2001:db8::5]:45610</source>
        <translation>A name or an IP address, with the discovery port if it is not the default one: gerente.empresa.local, 10.20.0.5:45610, [2001:db8::5]:45610</translation>
    </message>
    <message>
        <source>Nenhum gerente respondeu em %1.</source>
        <translation>No manager answered at %1.</translation>
    </message>
    <message>
        <source>Histórico</source>
        <translation>History</translation>
    </message>
    <message>
        <source>Pausar</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Mostrar só o texto</source>
        <translation>Show the text only</translation>
    </message>
    <message>
        <source>Exportar logs</source>
        <translation>Export logs</translation>
    </message>
    <message>
        <source>Voltar aos logs</source>
        <translation>Back to the logs</translation>
    </message>
    <message>
        <source>executado</source>
        <translation>executed</translation>
    </message>
    <message>
        <source>recusado</source>
        <translation>refused</translation>
    </message>
    <message>
        <source>recusado: %1</source>
        <translation>refused: %1</translation>
    </message>
    <message>
        <source>falhou</source>
        <translation>failed</translation>
    </message>
    <message>
        <source>falhou: %1</source>
        <translation>failed: %1</translation>
    </message>
    <message>
        <source>Retomar</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>Mostrar hora e equipamento</source>
        <translation>Show time and equipment</translation>
    </message>
    <message>
        <source>logs-%1.csv</source>
        <translation>logs-%1.csv</translation>
    </message>
    <message>
        <source>Exportação concluída: %1 linhas em &quot;%2&quot;.</source>
        <translation>Export finished: %1 lines in &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>Não foi possível gravar &quot;%1&quot;: %2</source>
        <translation>Could not write &quot;%1&quot;: %2</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Opção desconhecida ignorada: %1
</source>
        <translation>Unknown option ignored: %1
</translation>
    </message>
    <message>
        <source>Monitor de catracas: acompanha os logs e gerencia as catracas de um gerente Zelvora.</source>
        <translation>Turnstile monitor: follows the logs and manages the turnstiles of a Zelvora manager.</translation>
    </message>
</context>
<context>
    <name>sim</name>
    <message>
        <source>--%1 espera um número inteiro a partir de %2.</source>
        <translation>--%1 expects a whole number from %2 up.</translation>
    </message>
    <message>
        <source>Não foi possível ler o arquivo de senha: %1</source>
        <translation>Could not read the password file: %1</translation>
    </message>
    <message>
        <source>O arquivo de senha está vazio.</source>
        <translation>The password file is empty.</translation>
    </message>
    <message>
        <source>Gerente de catracas Zelvora simulado: responde à descoberta, aceita o pareamento, publica logs e contagens de equipamentos e atende aos pedidos e comandos do monitor.
A senha de pareamento vem de --password-file, da variável ZELVORA_SIM_PAIRING_PASSWORD ou da configuração sim/pairingPassword.</source>
        <translation>Simulated Zelvora turnstile manager: answers discovery, accepts pairing, publishes logs and device counts and serves the monitor&apos;s requests and commands.
The pairing password comes from --password-file, the variable ZELVORA_SIM_PAIRING_PASSWORD or the setting sim/pairingPassword.</translation>
    </message>
    <message>
        <source>Nome do gerente anunciado na descoberta.</source>
        <translation>Manager name announced in discovery.</translation>
    </message>
    <message>
        <source>nome</source>
        <translation>name</translation>
    </message>
    <message>
        <source>Nome de exibição do gerente (sem &quot;;&quot;).</source>
        <translation>Display name of the manager (no &quot;;&quot;).</translation>
    </message>
    <message>
        <source>texto</source>
        <translation>text</translation>
    </message>
    <message>
        <source>Primeiro descritor de banco anunciado.</source>
        <translation>First database descriptor announced.</translation>
    </message>
    <message>
        <source>Segundo descritor de banco anunciado.</source>
        <translation>Second database descriptor announced.</translation>
    </message>
    <message>
        <source>Equipamentos de um arquivo JSON ({&quot;equipment&quot;: [...]}).</source>
        <translation>Devices from a JSON file ({&quot;equipment&quot;: [...]}).</translation>
    </message>
    <message>
        <source>arquivo</source>
        <translation>file</translation>
    </message>
    <message>
        <source>Gera N equipamentos (quando não há --equipment).</source>
        <translation>Generates N devices (when there is no --equipment).</translation>
    </message>
    <message>
        <source>Chaves de acesso de um arquivo JSON ({&quot;keys&quot;: [{&quot;key&quot;, &quot;mode&quot;}]}); sem ele toda chave recebe NONE.</source>
        <translation>Access keys from a JSON file ({&quot;keys&quot;: [{&quot;key&quot;, &quot;mode&quot;}]}); without it every key gets NONE.</translation>
    </message>
    <message>
        <source>Registros de log publicados por segundo (0: nenhum).</source>
        <translation>Log records published per second (0: none).</translation>
    </message>
    <message>
        <source>Para de gerar logs depois de N registros (0: nunca).</source>
        <translation>Stops generating logs after N records (0: never).</translation>
    </message>
    <message>
        <source>Um equipamento muda de estado a cada MS milissegundos (0: nunca).</source>
        <translation>A device changes state every MS milliseconds (0: never).</translation>
    </message>
    <message>
        <source>Grava cada pedido recebido (linhas JSON, sem a chave de acesso).</source>
        <translation>Records every request received (JSON lines, without the access key).</translation>
    </message>
    <message>
        <source>Grava na PASTA um BMP com o QR code de cada chave de --keys (&lt;modo&gt;.bmp) e segue em execução.</source>
        <translation>Writes into FOLDER a BMP with the QR code of each key of --keys (&lt;mode&gt;.bmp) and keeps running.</translation>
    </message>
    <message>
        <source>pasta</source>
        <translation>folder</translation>
    </message>
    <message>
        <source>Lê a senha de pareamento deste arquivo.</source>
        <translation>Reads the pairing password from this file.</translation>
    </message>
    <message>
        <source>Primeira porta UDP de descoberta.</source>
        <translation>First UDP discovery port.</translation>
    </message>
    <message>
        <source>porta</source>
        <translation>port</translation>
    </message>
    <message>
        <source>Quantas portas de descoberta tentar.</source>
        <translation>How many discovery ports to try.</translation>
    </message>
    <message>
        <source>Porta TCP das sessões (0: qualquer livre).</source>
        <translation>TCP port of the sessions (0: any free one).</translation>
    </message>
    <message>
        <source>Falha: recusa todo pareamento.</source>
        <translation>Fault: refuses every pairing.</translation>
    </message>
    <message>
        <source>Falha: nunca confirma o que recebe.</source>
        <translation>Fault: never acknowledges what it receives.</translation>
    </message>
    <message>
        <source>Falha: confirma com MS milissegundos de atraso.</source>
        <translation>Fault: acknowledges MS milliseconds late.</translation>
    </message>
    <message>
        <source>Falha: fica conectado mas em silêncio, como um processo congelado.</source>
        <translation>Fault: stays connected but silent, like a frozen process.</translation>
    </message>
    <message>
        <source>Falha: derruba todas as sessões sem aviso depois de MS milissegundos.</source>
        <translation>Fault: drops every session without notice after MS milliseconds.</translation>
    </message>
    <message>
        <source>Falha: envia um quadro inválido a cada sessão depois de MS milissegundos.</source>
        <translation>Fault: sends an invalid frame on every session after MS milliseconds.</translation>
    </message>
    <message>
        <source>argumento inesperado: %1</source>
        <translation>unexpected argument: %1</translation>
    </message>
    <message>
        <source>os textos anunciados não podem conter &quot;;&quot;.</source>
        <translation>the announced texts must not contain &quot;;&quot;.</translation>
    </message>
    <message>
        <source>--write-qr precisa de --keys.</source>
        <translation>--write-qr needs --keys.</translation>
    </message>
    <message>
        <source>--log-rate espera um número de 0 a 1000000.</source>
        <translation>--log-rate expects a number from 0 to 1000000.</translation>
    </message>
    <message>
        <source>Não foi possível tratar os sinais de término.</source>
        <translation>Could not handle the termination signals.</translation>
    </message>
    <message>
        <source>Aviso: o identificador do gerente não pôde ser gravado; outro será usado na próxima execução.</source>
        <translation>Warning: the manager identifier could not be saved; another one will be used on the next run.</translation>
    </message>
    <message>
        <source>--%1 (ou %2, ou a configuração %3) espera um número inteiro de %4 a %5.</source>
        <translation>--%1 (or %2, or the setting %3) expects an integer from %4 to %5.</translation>
    </message>
    <message>
        <source>Identificador do gerente, um GUID entre chaves (sem ele: ZELVORA_SIM_IDENTIFIER ou a configuração sim/identifier, criada e gravada na primeira execução).</source>
        <translation>Manager identifier, a GUID in braces (without it: ZELVORA_SIM_IDENTIFIER or the setting sim/identifier, created and saved on the first run).</translation>
    </message>
    <message>
        <source>guid</source>
        <translation>guid</translation>
    </message>
    <message>
        <source>Registros de log guardados para o monitor que volta depois de uma queda do link (0: nenhum; padrão: ZELVORA_SIM_LOG_BACKLOG ou sim/logBacklogCount, senão 20000).</source>
        <translation>Log records kept for a monitor that comes back after the link drops (0: none; default: ZELVORA_SIM_LOG_BACKLOG or sim/logBacklogCount, else 20000).</translation>
    </message>
    <message>
        <source>Idade máxima, em segundos, dos registros guardados (0: sem limite; padrão: ZELVORA_SIM_LOG_BACKLOG_AGE ou sim/logBacklogAgeSeconds, senão 300).</source>
        <translation>Maximum age, in seconds, of the kept records (0: no limit; default: ZELVORA_SIM_LOG_BACKLOG_AGE or sim/logBacklogAgeSeconds, else 300).</translation>
    </message>
</context>
</TS>
